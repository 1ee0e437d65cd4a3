#pragma once

#include "audio/files/zumediaimage.h"

class ZuAudioImageFile;

// Waveform overview image of an audio file. It owns the file's peak file,
// from which its sections take their peak columns.
class ZuAudioImage : public ZuMediaImage
{
    Q_OBJECT

public:
    // The file is followed, not owned; an audio file gets its peak file.
    explicit ZuAudioImage(QObject* audioFile);
    // Stops the sections, then the peak file's builder.
    ~ZuAudioImage() override;

    // Any thread: whether the peak file is being built.
    bool isBusy() const override;
    // Any thread: peak columns from the peak file (see ZuAudioImageFile);
    // false without one.
    virtual bool readPeaks(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                           int peakColumns);

    ZuAudioImageFile* peakFile() const { return m_peakFile; }

protected:
    ZuMediaImageSection* makeSection(double start, double length, double pixelsPerSecond, double height,
                                     const QColor& color) override;

private:
    ZuAudioImageFile* m_peakFile = nullptr;
};
