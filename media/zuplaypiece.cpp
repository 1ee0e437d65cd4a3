#include "media/zuplaypiece.h"

#include "media/zumediaclip.h"
#include "midi/zumidievent.h"

ZuPlayPiece::ZuPlayPiece(ZuMediaClip& clip, ZuMediaFile* file, double time, double duration, double offset,
                         std::shared_ptr<const std::vector<ZuMidiEvent>> midiEvents)
    : m_file(file)
    , m_time(time)
    , m_duration(duration)
    , m_offset(offset)
    , m_fadeIn(clip.fadeIn())
    , m_fadeOut(clip.fadeOut())
    , m_z(clip.z())
    , m_mediaIds(clip.mediaIds())
    , m_midiEvents(std::move(midiEvents))
{
}

// Any thread.
void ZuPlayPiece::releasePiece()
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

const std::vector<ZuMidiEvent>& ZuPlayPiece::midiEvents() const
{
    static const std::vector<ZuMidiEvent> none;
    return m_midiEvents ? *m_midiEvents : none;
}
