#include "media/zuplaypiece.h"

#include "media/zumediaclip.h"
#include "midi/zumidievent.h"

ZuPlayPiece::ZuPlayPiece(ZuMediaClip& clip, FileHoldPtr file, double time, double duration, double offset,
                         std::shared_ptr<const std::vector<ZuMidiEvent>> midiEvents)
    : m_hold(std::move(file))
    , m_file(m_hold ? m_hold->file : nullptr)
    , m_time(time)
    , m_duration(duration)
    , m_offset(offset)
    , m_fadeIn(clip.fadeIn())
    , m_fadeOut(clip.fadeOut())
    , m_z(clip.z())
    , m_mediaIds(clip.mediaIds())
    , m_midiEvents(std::move(midiEvents))
{
    // Made on the GUI thread before any player sees the piece.
    if (m_hold)
        m_hold->pieces.fetch_add(1, std::memory_order_relaxed);
}

// Any thread: the track that looks at the count next sees the reads of
// this piece done.
ZuPlayPiece::~ZuPlayPiece()
{
    if (m_hold)
        m_hold->pieces.fetch_sub(1, std::memory_order_release);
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
