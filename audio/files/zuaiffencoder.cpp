/*
 * Puts an AIFF header, written with byte swapping on, before the blocks that the inherited WAV
 * encoder writes.
 */
#include "audio/files/zuaiffencoder.h"

#include "audio/files/zuaifffile.h"

ZuAIFFEncoder::ZuAIFFEncoder(const QString& path, const ZuAudioFormat& format, int blockFrames)
    : ZuWaveEncoder(path, format, blockFrames)
{
    m_format.container = ZuAudioFormat::kAIFF;
    m_file.setSwapBytes(true);
}

ZuAIFFEncoder::~ZuAIFFEncoder()
{
    // Closing may rewrite the header; from a base destructor that virtual call would no longer
    // reach this class.
    close();
}

bool ZuAIFFEncoder::writeHeader()
{
    const ZuAudioFile::HeaderInfo header = headerInfo(m_format.frames);
    if (!holdsFrames(header.frames) || !ZuAIFFFile::writeHeaderTo(m_file, header))
        return false;
    m_format.dataStart = ZuAIFFFile::dataStartOf(header);
    return true;
}

int ZuAIFFEncoder::fileType() const
{
    return ZuAudioFormat::kAIFF;
}

bool ZuAIFFEncoder::holdsFrames(qint64 frames) const
{
    return ZuAIFFFile::holdsFrames(headerInfo(frames));
}
