#pragma once

#include "audio/files/zuaudioencoder.h"

#include <QByteArray>

// Block encoder of WAV files: integer PCM or IEEE float, the extensible form
// above two channels; the header is written by the WAV file's writer.
class ZuWaveEncoder : public ZuAudioEncoder
{
public:
    ZuWaveEncoder(const QString& path, const ZuAudioFormat& format, int blockFrames);
    ~ZuWaveEncoder() override;

    bool writeHeader() override;
    unsigned write(float** channels, unsigned frames) override;
    int fileType() const override;

    int blockFrames() const { return m_blockFrames; }

protected:
    bool holdsFrames(qint64 frames) const override;

private:
    int m_blockFrames;
    QByteArray m_block;
};
