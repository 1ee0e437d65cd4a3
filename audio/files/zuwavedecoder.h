#pragma once

#include "audio/files/zuaudiodecoder.h"
#include "audio/files/zuaudiofile.h"

#include <QByteArray>

// Block decoder of WAV files; the header is read by the WAV file's reader.
class ZuWaveDecoder : public ZuAudioDecoder
{
public:
    ZuWaveDecoder(const QString& path, int blockFrames);

    bool readHeader(bool force) override;
    qint64 seekFrame(qint64 frame) override;
    unsigned read(float** channels, unsigned frames) override;
    // File position over file size.
    double progress() override;

    int blockFrames() const { return m_blockFrames; }

protected:
    // The header of this decoder's container.
    virtual bool readHeaderInfo(ZuAudioFile::HeaderInfo& header);
    virtual int container() const;
    // 8-bit samples of the container are unsigned.
    virtual bool unsignedBytes() const;

private:
    int m_blockFrames;
    QByteArray m_block;
    ZuAudioFile::ReadConverter m_convert = nullptr;
};
