/*
 * Reuses the WAV decoder's block reading and changes what differs for AIFF: swapped bytes, the
 * AIFF header reader, the container code and signed 8-bit samples.
 */
#include "audio/files/zuaiffdecoder.h"

#include "audio/files/zuaifffile.h"

ZuAIFFDecoder::ZuAIFFDecoder(const QString& path, int blockFrames)
    : ZuWaveDecoder(path, blockFrames)
{
    m_file.setSwapBytes(true);
}

double ZuAIFFDecoder::progress()
{
    return 1.0;
}

bool ZuAIFFDecoder::readHeaderInfo(ZuAudioFile::HeaderInfo& header)
{
    return ZuAIFFFile::readHeaderOf(m_file, header);
}

int ZuAIFFDecoder::container() const
{
    return ZuAudioFormat::kAIFF;
}

bool ZuAIFFDecoder::unsignedBytes() const
{
    return false;
}
