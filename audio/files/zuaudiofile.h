#pragma once

#include "audio/files/zumediafile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ZuAudioImage;
class ZuProgressHandler;

// Base of the audio files: the sample format of one file and the moving of
// audio between the file and planar float buffers (full scale -1 to 1)
// through PCM converters. The format classes read and write the headers.
// An object belongs to one thread at a time.
class ZuAudioFile : public ZuMediaFile
{
    Q_OBJECT

public:
    // Sample-format codes of the converters and codecs.
    static constexpr int kSampleNone = -1;
    static constexpr int kSample8 = 0;
    static constexpr int kSample16 = 1;
    static constexpr int kSample24 = 2;
    static constexpr int kSample32 = 3;
    static constexpr int kSampleFloat = 4;
    static constexpr int kSampleCodeCount = 5;

    // Limits of a usable header, on reading and on writing.
    static constexpr int kMaxChannels = 16;
    static constexpr double kMinSampleRate = 1.0;
    static constexpr double kMaxSampleRate = 1000000.0;

    // File samples (interleaved, one sample per channel in every frame) to
    // planar floats, filling frameCount values of each channel from offset on.
    using ReadConverter = void (*)(float* const* channels, const char* source, qint64 frameCount,
                                   int channelCount, qint64 offset);
    // Planar floats from offset on to interleaved file samples; values outside
    // -1 to 1 are limited to full scale.
    using WriteConverter = void (*)(char* destination, const float* const* channels, qint64 frameCount,
                                    int channelCount, qint64 offset);

    // The converters of a code and byte order; 8-bit samples are signed unless
    // unsignedBytes is set (then 128 is silence). Null for an unknown code.
    static ReadConverter readConverter(int code, bool bigEndian, bool unsignedBytes = false);
    static WriteConverter writeConverter(int code, bool bigEndian, bool unsignedBytes = false);
    // Bits per sample of a code; 0 for none.
    static int bitsOfSampleCode(int code);

    // A header's format and where its frames lie: what the format classes'
    // header readers find and their writers describe.
    struct HeaderInfo
    {
        double rate = 0.0;
        int channels = 0;
        int bits = 0; // bits of the stored samples: 8, 16, 24 or 32
        bool floatSamples = false;
        bool bigEndian = false;
        qint64 dataOffset = 0;
        qint64 frames = 0;
        quint32 channelMask = 0; // WAV speaker mask; 0 when none is given
    };

    // An extra chunk that the WAV writer puts after its "fmt " chunk.
    struct Chunk
    {
        quint32 id = 0; // four characters as a little-endian integer
        QByteArray data;
    };

    ZuAudioFile(const QString& fileName, ZuObject* owner);
    ~ZuAudioFile() override;

    // The suffix factory: a WAV file for "wav", an AIFF file for "aif"
    // (either case), null for any other suffix. Not opened.
    static ZuAudioFile* create(const QString& path, ZuObject* owner);
    // The suffixes the factory knows, without dots.
    static QStringList fileSuffixes();
    // A cleaned path without suffix or old time stamp, with a new time stamp
    // when asked, a counter when needed and the suffix; empty when no free
    // name is left or the path is empty.
    static QString uniqueFileName(const QString& path, const QString& suffix, bool addTimeStamp);

    // Media file: open for reading with a usable header.
    bool load() override;
    bool isValid() override;
    double length() const override;
    ZuMediaImage* overviewImage() override;
    // Rewrites the header of a file being written, then closes.
    void close() override;

    // A new object for this file's name, open for reading when this one is open.
    virtual ZuAudioFile* clone();

    // Writing: a new empty file with this object's format.
    virtual bool openWrite();
    // openWrite and the first header; a file whose header is refused is removed.
    virtual bool beginWrite();
    // Writes to the path itself or to a unique name made from it.
    virtual bool createFile(const QString& path, bool useGivenPath, bool addTimeStamp);
    virtual bool writeHeader();
    // writeHeader while the file holds frames.
    virtual bool updateHeader();

    // Frames. Reads past the data give silence; writes limit samples to full
    // scale in the caller's buffers.
    virtual bool seekTime(double seconds);
    virtual bool seekFrame(qint64 frame);
    virtual bool readFrames(float** channels, qint64 startFrame, qint64 frameCount, ZuProgressHandler* progress);
    virtual bool readTime(float** channels, double start, double length);
    virtual bool writeFrames(float** channels, qint64 startFrame, qint64 frameCount);
    virtual bool writeTime(float** channels, double start, double length);

    // State and format.
    virtual bool isOpen() const;
    virtual bool isWriting() const;
    virtual bool headerValid();
    virtual qint64 frameCount() const;
    virtual double sampleRate() const;
    virtual int channels() const;
    virtual int byteOrder() const;
    virtual qint64 dataOffset() const;
    virtual int bitsPerSample() const;
    virtual bool isFloat() const;
    virtual void setChannels(int channels);
    virtual void setBitsPerSample(int bits);
    // While writing, the frame count never drops below the frames written.
    virtual void setDuration(double seconds);
    // Keeps the frame count; the duration follows the new rate.
    virtual void setSampleRate(double rate);
    // ".wav" or ".aif".
    virtual QString suffix() const = 0;

    // Copies length seconds of the source from sourceStart to position in
    // this file being written, silence filling a gap up to 600 seconds.
    virtual bool appendFrom(ZuAudioFile* source, double sourceStart, double position, double length);
    virtual bool isBigEndian() const;

    // Extra chunks: base and AIFF keep none. The chunks cannot change once
    // frames were written, since that would move them.
    virtual bool addChunk(quint32 id, const char* data, quint32 size, bool rewriteHeader);
    virtual bool setChunk(quint32 id, const char* data, quint32 size);
    QList<Chunk> chunks() const { return m_chunks; }

    // Writes a WAV copy scaled so its largest sample is full scale; the
    // largest absolute sample of this file goes through peak when given.
    virtual bool normalizeTo(const QString& path, float* peak);
    virtual bool seekBytes(qint64 position);
    // Parses the header once; base: nothing.
    virtual void readHeader();

protected:
    // Whether a header with these values can be read and written.
    static bool formatUsable(double rate, int channels, int bits, bool floatSamples);
    // Integer samples are stored in whole bytes.
    static int containerBits(int bits);
    // Whether four bytes read as a chunk id: printable characters.
    static bool isChunkId(const char* id);
    static bool sameId(const char* id, const char* expected);

    // Bytes per frame: channels × bits / 8.
    int frameSize() const;
    // The format this object would write is usable.
    bool writableFormat() const;
    // Reads a chunk's id and size at a position (size in the file's byte order).
    static bool readChunkHeader(ZuFile& file, qint64 position, char* id, quint32& size);
    // Stores the format a header reader accepted, with its data placement.
    void setReadFormat(const HeaderInfo& header);
    // Parses the header once with a format class's reader.
    using HeaderReader = bool (*)(ZuFile& file, HeaderInfo& header);
    void readHeaderWith(HeaderReader reader);
    // The format this object writes, with the frames it holds.
    HeaderInfo writeFormat() const;
    // Whether a header that puts the data at dataStart may be written: the
    // file is open for writing, the format usable, the frames within the
    // format's limit, and frames already written stay where they are.
    bool headerWritable(qint64 dataStart) const;
    // After the header's fields were written: keeps the data placement and
    // sample order, lengthens the file to what the header describes (the
    // pad byte after odd data included) and marks the header as known.
    bool finishHeader(qint64 dataStart, qint64 dataSize, bool bigEndian);
    // Whether a file of this many frames stays inside the format's size limit.
    virtual bool canHoldFrames(qint64 frames) const;
    // 8-bit samples of the container are unsigned.
    virtual bool unsignedBytes() const;
    // For the format classes' destructors: a file being written gets its
    // final header while the format class still exists.
    void finishWriting();
    // Chunk records may change until frames are written after them.
    bool chunksChangeable() const;

    QList<Chunk> m_chunks;
    double m_durationSeconds = 0.0;
    double m_sampleRate = 48000.0;
    qint64 m_frameCount = 0;
    qint64 m_bufferSize = 0;
    int m_channelCount = 2;
    int m_bitsPerSample = 16;
    qint64 m_dataOffset = 0;
    bool m_bigEndian = false;
    bool m_floatSamples = false;
    // Set by the format classes' header readers and writers.
    bool m_headerRead = false;
    bool m_valid = false;

private:
    bool appendFrames(ZuAudioFile* source, double sourceStart, double position, double length);
    ReadConverter fileReadConverter() const;
    WriteConverter fileWriteConverter() const;
    // Where a frame's bytes start; false when the file is closed or the
    // frame lies outside what a position can hold.
    bool framePosition(qint64 frame, qint64& position) const;
    // Reads bytes at a position without moving the file's own position. A
    // read that continues the last one goes through the read-ahead window;
    // one after a seek reads just what it asks. The count read.
    qint64 readBytesAt(char* to, qint64 position, qint64 bytes);
    void dropReadAhead();

    ZuAudioImage* m_image = nullptr;
    QByteArray m_buffer;
    QByteArray m_readAhead;
    qint64 m_readAheadStart = 0;
    qint64 m_readAheadSize = 0;
    // Where the last data read ended; -1 before the first.
    qint64 m_nextRead = -1;
    qint64 m_framesWritten = 0;
    bool m_isOpenFlag = false;
    bool m_writingFlag = false;
};

// The suffixes the file browsers and drops accept, without dots, in their
// display order: "aif", "mp3", "ogg", "wav".
QStringList supportedAudioFileSuffixes();
