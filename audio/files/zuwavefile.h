#pragma once

#include "audio/files/zuaudiofile.h"

// RIFF/WAVE file: little-endian header and samples; integer PCM, IEEE float
// for 32 bits, the extensible form above two channels; 8-bit samples are
// unsigned. Extra chunk records are written after the "fmt " chunk.
class ZuWaveFile : public ZuAudioFile
{
    Q_OBJECT

public:
    ZuWaveFile(const QString& fileName, ZuObject* owner);
    ~ZuWaveFile() override;

    bool writeHeader() override;
    QString suffix() const override;
    // Appends a chunk record; with rewriteHeader the header's result.
    bool addChunk(quint32 id, const char* data, quint32 size, bool rewriteHeader) override;
    void readHeader() override;

protected:
    bool canHoldFrames(qint64 frames) const override;
    bool unsignedBytes() const override;

private:
    // Format fields of a "fmt " chunk that the reader accepted.
    struct Format
    {
        double rate = 0.0;
        int channels = 0;
        int bits = 0;
        bool floatSamples = false;
    };
    bool readFormat(quint32 size, Format& format);
    // Where the chunk after one of this size begins: past its pad byte, or
    // right after an odd chunk where an older writer put no pad byte.
    qint64 nextChunkPosition(qint64 position, quint32 size);
    bool chunkIdAt(qint64 position);
    // Size of the fmt and extra chunks; the RIFF size for a data size.
    qint64 headerChunkBytes() const;
    qint64 riffSize(qint64 dataSize) const;
};
