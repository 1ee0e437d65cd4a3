#pragma once

#include "audio/izuplaypiece.h"
#include "media/zumediaid.h"

#include <atomic>
#include <memory>
#include <vector>

class ZuMediaClip;
class ZuMidiEvent;

// One piece of a track's play list: the values of the clip it was cut
// from that playing needs, trimmed to where that clip plays on top, and
// the file the track keeps open for it. A plain counted object rather than a node: a track of
// 100,000 clips makes as many pieces on every rebuild, and the players only
// read them. Each holder owns one reference; the last release deletes it.
class ZuPlayPiece : public IZuPlayPiece
{
public:
    // A file a track keeps open for its pieces, with the count of pieces
    // that read it: the track lets the file go once it plays no clip of it
    // and no such piece is left, wherever the last one went.
    struct FileHold
    {
        explicit FileHold(ZuMediaFile* heldFile) : file(heldFile) {}
        ZuMediaFile* const file;
        std::atomic<int> pieces{0};
    };
    using FileHoldPtr = std::shared_ptr<FileHold>;

    // The clip's values with the piece's own place. The MIDI events are
    // shared by the pieces of one clip; the file is borrowed through the
    // hold (none for a clip without one).
    ZuPlayPiece(ZuMediaClip& clip, FileHoldPtr file, double time, double duration, double offset,
                std::shared_ptr<const std::vector<ZuMidiEvent>> midiEvents);

    ZuPlayPiece(const ZuPlayPiece&) = delete;
    ZuPlayPiece& operator=(const ZuPlayPiece&) = delete;

    // IZuPlayPiece. Any thread.
    ZuMediaFile* mediaFileObject() override { return m_file; }
    double time() const override { return m_time; }
    double duration() const override { return m_duration; }
    double endTime() const override { return m_time + m_duration; }
    double offset() const override { return m_offset; }
    double fadeIn() const override { return m_fadeIn; }
    double fadeOut() const override { return m_fadeOut; }
    void releasePiece() override;
    // One more holder. Any thread.
    void retainPiece() { m_references.fetch_add(1, std::memory_order_relaxed); }
    int referenceCount() const { return m_references.load(); }

    // The clip's layer and ids, and its MIDI.
    double z() const { return m_z; }
    const ZuMediaId& mediaIds() const { return m_mediaIds; }
    const std::vector<ZuMidiEvent>& midiEvents() const;

private:
    ~ZuPlayPiece() override;

    std::atomic<int> m_references{1};
    FileHoldPtr m_hold;
    ZuMediaFile* m_file;
    double m_time;
    double m_duration;
    double m_offset;
    double m_fadeIn;
    double m_fadeOut;
    double m_z;
    ZuMediaId m_mediaIds;
    std::shared_ptr<const std::vector<ZuMidiEvent>> m_midiEvents;
};
