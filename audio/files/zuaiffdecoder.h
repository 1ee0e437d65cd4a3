#pragma once

#include "audio/files/zuwavedecoder.h"

// Block decoder of AIFF and AIFF-C files; the header is read by the AIFF
// file's reader.
class ZuAIFFDecoder : public ZuWaveDecoder
{
public:
    ZuAIFFDecoder(const QString& path, int blockFrames);

    // Always 1.
    double progress() override;

protected:
    bool readHeaderInfo(ZuAudioFile::HeaderInfo& header) override;
    int container() const override;
    bool unsignedBytes() const override;
};
