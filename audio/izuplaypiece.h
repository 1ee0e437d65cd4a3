#pragma once

class ZuMediaFile;

// One piece of a track's play list as a player reads it: the file, where it
// starts on the timeline, where in the file it starts, how long it lasts
// and its fades. Times are seconds. The holder reads it on the mixer thread
// and gives it back when done.
class IZuPlayPiece
{
public:
    virtual ~IZuPlayPiece() = default;

    // The file, opened (and its header read) on demand; null when it cannot
    // be read.
    virtual ZuMediaFile* mediaFileObject() = 0;
    virtual double time() const = 0;
    virtual double duration() const = 0;
    virtual double endTime() const = 0;
    virtual double offset() const = 0;
    virtual double fadeIn() const = 0;
    virtual double fadeOut() const = 0;
    // Drops the holder's reference. Any thread.
    virtual void releasePiece() = 0;
};
