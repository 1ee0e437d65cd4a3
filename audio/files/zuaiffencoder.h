#pragma once

#include "audio/files/zuwaveencoder.h"

// Block encoder of AIFF files, AIFF-C "fl32" for float samples; the header
// is written by the AIFF file's writer.
class ZuAIFFEncoder : public ZuWaveEncoder
{
public:
    ZuAIFFEncoder(const QString& path, const ZuAudioFormat& format, int blockFrames);
    ~ZuAIFFEncoder() override;

    bool writeHeader() override;
    int fileType() const override;

protected:
    bool holdsFrames(qint64 frames) const override;
};
