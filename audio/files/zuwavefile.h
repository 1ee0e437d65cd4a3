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

    // The header reader on any file open for reading: false unless it is a
    // RIFF/WAVE file of a usable format with "fmt " and "data" chunks.
    static bool readHeaderOf(ZuFile& file, HeaderInfo& header);
    // Writes the header fields for the header's frames at the file's start,
    // extra chunk records after "fmt "; the extensible form above two
    // channels carries the header's channel mask.
    static bool writeHeaderTo(ZuFile& file, const HeaderInfo& header, const QList<Chunk>& chunks);
    // Where that header puts the first frame.
    static qint64 dataStartOf(const HeaderInfo& header, const QList<Chunk>& chunks);
    // Whether the 32-bit sizes of that header describe its frames.
    static bool holdsFrames(const HeaderInfo& header, const QList<Chunk>& chunks);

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
    static bool readFormat(ZuFile& file, quint32 size, Format& format, quint32& channelMask);
    // Where the chunk after one of this size begins: past its pad byte, or
    // right after an odd chunk where an older writer put no pad byte.
    static qint64 nextChunkPosition(ZuFile& file, qint64 position, quint32 size);
    static bool chunkIdAt(ZuFile& file, qint64 position);
    // Size of the fmt and extra chunks; the RIFF size for a data size.
    static qint64 headerChunkBytes(int channels, const QList<Chunk>& chunks);
    static qint64 riffSize(int channels, const QList<Chunk>& chunks, qint64 dataSize);
};
