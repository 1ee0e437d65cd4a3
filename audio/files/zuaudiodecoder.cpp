/*
 * Picks a decoder by the file's suffix and holds the state that decoders share. open makes the
 * file readable, then leaves the format to the virtual readHeader. The reading methods here are
 * fallbacks that deliver nothing, so a derived class must override them.
 */
#include "audio/files/zuaudiodecoder.h"

#include "audio/files/zuaiffdecoder.h"
#include "audio/files/zuwavedecoder.h"

#include <QFileInfo>

ZuAudioDecoder* ZuAudioDecoder::create(const QString& path, int blockFrames)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        return new ZuWaveDecoder(path, blockFrames);
    if (suffix.compare(QLatin1String("aif"), Qt::CaseInsensitive) == 0)
        return new ZuAIFFDecoder(path, blockFrames);
    return nullptr;
}

ZuAudioDecoder::ZuAudioDecoder(const QString& path)
    : m_file(path, nullptr)
    , m_path(path)
{
}

ZuAudioDecoder::~ZuAudioDecoder() = default;

const ZuAudioFormat* ZuAudioDecoder::open()
{
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
        return nullptr;
    // The decoder keeps ownership: the pointer is good no longer than its format.
    return readHeader(false) ? m_format.get() : nullptr;
}

bool ZuAudioDecoder::readHeader(bool force)
{
    return false;
}

qint64 ZuAudioDecoder::seekFrame(qint64 frame)
{
    return 0;
}

unsigned ZuAudioDecoder::read(float** channels, unsigned frames)
{
    return 0;
}

double ZuAudioDecoder::progress()
{
    return 0.0;
}

bool ZuAudioDecoder::isOk() const
{
    return m_ok;
}
