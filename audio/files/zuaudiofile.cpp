/*
 * Moves audio between planar float channels and interleaved samples on disk, and keeps the state
 * that the concrete file formats share. On the way in, load opens the file and readHeaderWith
 * fills the format fields; readFrames then turns frame numbers into byte positions and decodes
 * through a converter chosen by sample width and byte order. On the way out, openWrite empties the
 * file, writeHeader fixes where the data starts, writeFrames encodes, and close writes the header
 * again with the final count. An object reads or writes but not both at once: load refuses while
 * writing, and openWrite refuses while open for reading. The base versions of writeHeader and
 * canHoldFrames refuse, so writing works only in a derived class that overrides them.
 */
#include "audio/files/zuaudiofile.h"

#include "audio/files/zuaifffile.h"
#include "audio/files/zuaudioimage.h"
#include "audio/files/zuwavefile.h"
#include "framework/zuapplication.h"
#include "framework/zuprogresshandler.h"
#include "framework/zuutilities.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

// Bytes moved per block by readFrames and writeFrames. One frame must fit, since a block of zero
// whole frames would not advance their loops. With 16-bit stereo, 4 bytes a frame, a block is 4800
// frames.
constexpr qint64 kAudioFileBufferSize = 19200;
// Continuing reads smaller than this are served from a window of this size.
constexpr qint64 kAudioFileReadAhead = 16384;
// Frames per step in both passes of normalizeTo, and so the length of its channel buffers.
constexpr int kAudioFileNormalizeBlock = 4096;
// The longest silence appendFrames puts between the present end and the target position; at 48000
// Hz that is 28,800,000 frames.
constexpr double kAudioFileMaxGapSeconds = 600.0;
// The plain name counts as the first, so numbering starts at 2; up to 99 numbered names are tried
// after it.
constexpr int kAudioFileFirstCounter = 2;
constexpr int kAudioFileLastCounter = 100;
const QString kAudioFileStampFormat = QStringLiteral("yyMMdd_hhmmss");
// "_yyMMdd_hhmmss" at the end of a name.
constexpr int kAudioFileStampLength = 14;
// Index of the underscore between date and time: in "_240307_090501" the date fills 1 to 6 and the
// time 8 to 13.
constexpr int kAudioFileStampSecondSeparator = 7;

// Full-scale factors of the converters.
constexpr float kAudioFileScale8 = 1.0f / 128.0f;
// Reading divides by 32768 but writing multiplies by 32767: -32768 reads as exactly -1.0, while
// 1.0 is written as 32767 and needs no clamping.
constexpr float kAudioFileScale16 = 1.0f / 32768.0f;
constexpr float kAudioFileScale24 = 1.0f / 8388608.0f;
constexpr float kAudioFileScale32 = 1.0f / 2147483648.0f;
constexpr float kAudioFileMax8 = 128.0f;
constexpr float kAudioFileMax16 = 32767.0f;
constexpr float kAudioFileMax24 = 8388607.0f;
constexpr double kAudioFileMax32 = 2147483648.0;
// The byte that stands for silence in unsigned 8-bit audio: 0 reads as -1.0, 128 as 0.0 and 255 as
// 127/128.
constexpr int kAudioFileUnsignedZero = 128;

// Frame numbers stay far below this, so sums of them cannot overflow.
constexpr double kAudioFileFrameLimit = 4.0e18;

using Bytes = const unsigned char*;

// Seconds × rate toward zero; NaN gives -1, which every frame operation refuses.
qint64 truncatedFrames(double seconds, double rate)
{
    // A time inside a frame gives that frame: 100.9 frames become 100. The limits are applied
    // before the cast because converting an infinite or too large double to an integer is
    // undefined.
    const double frames = seconds * rate;
    if (frames != frames)
        return -1;
    return qint64(qBound(-kAudioFileFrameLimit, frames, kAudioFileFrameLimit));
}

// Seconds × rate to the nearest frame, so a time made from a frame count gives it back.
qint64 roundedFrames(double seconds, double rate)
{
    // A product that floating point leaves at 4409.9999999 gives 4410 here, where truncatedFrames
    // would give 4409 and lose a frame.
    const double frames = seconds * rate;
    if (frames != frames)
        return -1;
    return qint64(std::llround(qBound(-kAudioFileFrameLimit, frames, kAudioFileFrameLimit)));
}

// Limits a sample to full scale; NaN becomes silence.
inline float limitedSample(float x)
{
    // Infinities end at 1.0 or -1.0. NaN fails both comparisons and reaches the last line, where
    // it is the one value unequal to itself.
    if (x > 1.0f)
        return 1.0f;
    if (x < -1.0f)
        return -1.0f;
    return x == x ? x : 0.0f;
}

// Takes 64 bits so that a product just past the target range is still exact when it is compared,
// and narrows only afterwards.
inline qint32 clampedInt(qint64 v, qint64 low, qint64 high)
{
    return qint32(v < low ? low : (v > high ? high : v));
}

// One sample format in one byte order: its width, decoder and encoder.
struct Signed8
{
    static constexpr int kBytes = 1;
    static float decode(Bytes p) { return float(int8_t(p[0])) * kAudioFileScale8; }
    static void encode(unsigned char* p, float x)
    {
        // 1.0 gives 128, one too many for a signed byte, and is clamped to 127; -1.0 gives -128
        // and 0.5 gives 64.
        p[0] = uint8_t(int8_t(clampedInt(qint64(limitedSample(x) * kAudioFileMax8), -128, 127)));
    }
};

struct Unsigned8
{
    static constexpr int kBytes = 1;
    static float decode(Bytes p) { return float(int(p[0]) - kAudioFileUnsignedZero) * kAudioFileScale8; }
    static void encode(unsigned char* p, float x)
    {
        // The signed value is clamped first and then shifted up by 128, so -1.0 is stored as 0,
        // 0.0 as 128 and 1.0 as 255.
        p[0] = uint8_t(clampedInt(qint64(limitedSample(x) * kAudioFileMax8), -128, 127) + kAudioFileUnsignedZero);
    }
};

template <bool BigEndian>
struct Int16
{
    static constexpr int kBytes = 2;
    static float decode(Bytes p)
    {
        // Putting the word together from single bytes makes the result independent of the
        // machine's byte order and of alignment. Bytes 12 34 (hex) give 0x1234 big-endian and
        // 0x3412 little-endian.
        const uint16_t u = BigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        // The cast to a signed type brings back the sign: 0x8000 becomes -32768 and so -1.0.
        return float(int16_t(u)) * kAudioFileScale16;
    }
    static void encode(unsigned char* p, float x)
    {
        // The limited sample times 32767 stays within 16 bits. The cast drops the fraction toward
        // zero, so 0.5, which gives 16383.5, is stored as 16383.
        const uint16_t u = uint16_t(int16_t(limitedSample(x) * kAudioFileMax16));
        p[BigEndian ? 0 : 1] = uint8_t(u >> 8);
        p[BigEndian ? 1 : 0] = uint8_t(u);
    }
};

template <bool BigEndian>
struct Int24
{
    static constexpr int kBytes = 3;
    static float decode(Bytes p)
    {
        // The three bytes fill the top of the word so that the sample's sign bit is the word's
        // sign bit. Big-endian FF FF FE becomes 0xFFFFFE00, and the shift below makes that -2.
        const uint32_t u = BigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8)
                                     : (uint32_t(p[2]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 8);
        // The arithmetic shift sign-extends the 24 bits.
        return float(int32_t(u) >> 8) * kAudioFileScale24;
    }
    static void encode(unsigned char* p, float x)
    {
        // Only the low 24 bits are stored. The top byte dropped here just repeats the sign: -1 is
        // 0xFFFFFFFF and goes out as FF FF FF.
        const uint32_t u = uint32_t(int32_t(limitedSample(x) * kAudioFileMax24));
        p[BigEndian ? 0 : 2] = uint8_t(u >> 16);
        p[1] = uint8_t(u >> 8);
        p[BigEndian ? 2 : 0] = uint8_t(u);
    }
};

template <bool BigEndian>
inline uint32_t loadWord32(Bytes p)
{
    // Each byte is widened before its shift; a plain byte would become an int, and shifting it by
    // 24 could run into the sign bit.
    return BigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]))
                     : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]));
}

template <bool BigEndian>
inline void storeWord32(unsigned char* p, uint32_t u)
{
    // i counts from the least significant byte. For 0x11223344 the first byte stored is 44, at
    // index 3 in big-endian order and index 0 in little-endian.
    for (int i = 0; i < 4; ++i)
        p[BigEndian ? 3 - i : i] = uint8_t(u >> (8 * i));
}

template <bool BigEndian>
struct Int32
{
    static constexpr int kBytes = 4;
    static float decode(Bytes p) { return float(int32_t(loadWord32<BigEndian>(p))) * kAudioFileScale32; }
    static void encode(unsigned char* p, float x)
    {
        // Full scale 1.0 is 2^31, one above the largest value.
        const double v = double(limitedSample(x)) * kAudioFileMax32;
        // The clamp works on the 64-bit value, as 1.0 gives 2147483648: it is stored as
        // 2147483647, while -1.0 fits exactly.
        storeWord32<BigEndian>(p, uint32_t(clampedInt(qint64(v), INT32_MIN, INT32_MAX)));
    }
};

template <bool BigEndian>
struct Float32
{
    static constexpr int kBytes = 4;
    static float decode(Bytes p)
    {
        const uint32_t u = loadWord32<BigEndian>(p);
        float x;
        // Copies the bit pattern, not the numeric value. Nothing is limited on reading, so samples
        // above full scale and NaN in a float file reach the caller as they are.
        std::memcpy(&x, &u, sizeof(x));
        return x;
    }
    static void encode(unsigned char* p, float x)
    {
        // Unlike decode, writing limits float samples too, so no value beyond full scale and no
        // NaN is stored.
        x = limitedSample(x);
        uint32_t u;
        std::memcpy(&u, &x, sizeof(u));
        storeWord32<BigEndian>(p, u);
    }
};

// Channel by channel, four frames per step.
template <typename Format>
void readSamples(float* const* channels, const char* source, qint64 frameCount, int channelCount, qint64 offset)
{
    // Bytes from one frame to the next in the interleaved data. With 24-bit stereo it is 6, and
    // the second channel starts at byte 3.
    const qint64 stride = qint64(channelCount) * Format::kBytes;
    for (int c = 0; c < channelCount; ++c) {
        // The offset moves the position in the channel buffers only; the interleaved source is
        // read from its beginning for every block.
        float* out = channels[c] + offset;
        Bytes in = reinterpret_cast<Bytes>(source) + c * Format::kBytes;
        qint64 i = 0;
        // Ten frames take two steps of four here and leave two to the loop below, which also does
        // all the work for fewer than four.
        for (; i + 4 <= frameCount; i += 4, in += 4 * stride) {
            out[i] = Format::decode(in);
            out[i + 1] = Format::decode(in + stride);
            out[i + 2] = Format::decode(in + 2 * stride);
            out[i + 3] = Format::decode(in + 3 * stride);
        }
        for (; i < frameCount; ++i, in += stride)
            out[i] = Format::decode(in);
    }
}

template <typename Format>
void writeSamples(char* destination, const float* const* channels, qint64 frameCount, int channelCount,
                  qint64 offset)
{
    // The mirror of readSamples: the offset applies to the channel buffers, while the packed block
    // is filled from its start.
    const qint64 stride = qint64(channelCount) * Format::kBytes;
    for (int c = 0; c < channelCount; ++c) {
        const float* in = channels[c] + offset;
        unsigned char* out = reinterpret_cast<unsigned char*>(destination) + c * Format::kBytes;
        qint64 i = 0;
        for (; i + 4 <= frameCount; i += 4, out += 4 * stride) {
            Format::encode(out, in[i]);
            Format::encode(out + stride, in[i + 1]);
            Format::encode(out + 2 * stride, in[i + 2]);
            Format::encode(out + 3 * stride, in[i + 3]);
        }
        for (; i < frameCount; ++i, out += stride)
            Format::encode(out, in[i]);
    }
}

// Entry code × 2 + big-endian; 8-bit samples are the same in both orders.
const ZuAudioFile::ReadConverter kAudioFileReadConverters[ZuAudioFile::kSampleCodeCount * 2] = {
    readSamples<Signed8>,        readSamples<Signed8>,       readSamples<Int16<false>>,
    readSamples<Int16<true>>,    readSamples<Int24<false>>,  readSamples<Int24<true>>,
    readSamples<Int32<false>>,   readSamples<Int32<true>>,   readSamples<Float32<false>>,
    readSamples<Float32<true>>,
};

// Must keep the order of the read table, since both are indexed the same way: code 2 in big-endian
// order is entry 5, the big-endian 24-bit converter.
const ZuAudioFile::WriteConverter kAudioFileWriteConverters[ZuAudioFile::kSampleCodeCount * 2] = {
    writeSamples<Signed8>,       writeSamples<Signed8>,      writeSamples<Int16<false>>,
    writeSamples<Int16<true>>,   writeSamples<Int24<false>>, writeSamples<Int24<true>>,
    writeSamples<Int32<false>>,  writeSamples<Int32<true>>,  writeSamples<Float32<false>>,
    writeSamples<Float32<true>>,
};

// Indexed by sample code. The last two entries are both 32, integer and float, so a width alone
// does not tell the code.
const int kAudioFileCodeBits[ZuAudioFile::kSampleCodeCount] = {8, 16, 24, 32, 32};

// Two-digit field of a stamp within a range.
bool stampFieldIn(const QString& text, int at, int low, int high)
{
    // The caller must make sure that two characters exist at this index. isDigit also accepts
    // digits of other scripts; those lie above '9', so the extra comparison leaves only 0 to 9.
    const QChar a = text.at(at);
    const QChar b = text.at(at + 1);
    if (!a.isDigit() || !b.isDigit() || a.unicode() > '9' || b.unicode() > '9')
        return false;
    const int value = (a.unicode() - '0') * 10 + (b.unicode() - '0');
    return value >= low && value <= high;
}

// Whether the text ends in "_yyMMdd_hhmmss" of plausible values.
bool endsWithTimeStamp(const QString& text)
{
    // Asks for one character more than the stamp, so that cutting the stamp off leaves some text.
    if (text.size() < kAudioFileStampLength + 1)
        return false;
    const QString stamp = text.right(kAudioFileStampLength);
    if (stamp.at(0) != QLatin1Char('_') || stamp.at(kAudioFileStampSecondSeparator) != QLatin1Char('_'))
        return false;
    // Year 06 to 99, month, day, hour, minute and second, each checked alone: "_240307_090501"
    // passes, a year of 05 does not, and a day is not matched to its month.
    return stampFieldIn(stamp, 1, 6, 99) && stampFieldIn(stamp, 3, 1, 12) && stampFieldIn(stamp, 5, 1, 31)
        && stampFieldIn(stamp, 8, 0, 24) && stampFieldIn(stamp, 10, 0, 59) && stampFieldIn(stamp, 12, 0, 59);
}

// The name without its suffix and without old time stamps.
// Whether a name is taken: a file, a folder or a link, dangling ones too.
bool fileNameTaken(const QString& path)
{
    // exists() follows a link and is false when its target is gone, so links need their own test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString strippedFileBase(QString text)
{
    // Repeats until no stamp is left: "take_240307_090501.wav" loses its suffix, then its stamp,
    // and the second pass returns "take". Each further pass has cut 14 characters, so the loop
    // ends.
    for (;;) {
        const QString suffix = QFileInfo(text).suffix();
        if (!suffix.isEmpty())
            text.remove(QLatin1Char('.') + suffix, Qt::CaseSensitive);
        if (!endsWithTimeStamp(text))
            return text;
        text.chop(kAudioFileStampLength);
    }
}

// Reads at a position without the file's buffer or position; the count read.
qint64 readFileAt(QFile& file, char* to, qint64 position, qint64 bytes)
{
    // Without a system descriptor the read goes through QFile, which does move the position; a
    // failed read counts as zero bytes.
    const int fd = file.handle();
    if (fd < 0)
        return file.seek(position) ? std::max<qint64>(0, file.read(to, bytes)) : 0;
    qint64 done = 0;
    // pread may deliver less than asked, so it is called until the request is filled. End of file
    // and errors both stop the loop, and callers see only a short count.
    while (done < bytes) {
        const ssize_t n = ::pread(fd, to + done, size_t(bytes - done), off_t(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

ZuAudioFile::ReadConverter ZuAudioFile::readConverter(int code, bool bigEndian, bool unsignedBytes)
{
    if (code < 0 || code >= kSampleCodeCount)
        return nullptr;
    // The table holds the signed 8-bit form, so unsigned bytes are picked before it is consulted.
    // For wider samples the flag has no effect.
    if (code == kSample8 && unsignedBytes)
        return readSamples<Unsigned8>;
    return kAudioFileReadConverters[code * 2 + (bigEndian ? 1 : 0)];
}

// Chooses by the same rules as readConverter, so a file is encoded in the layout it will be
// decoded from.
ZuAudioFile::WriteConverter ZuAudioFile::writeConverter(int code, bool bigEndian, bool unsignedBytes)
{
    if (code < 0 || code >= kSampleCodeCount)
        return nullptr;
    if (code == kSample8 && unsignedBytes)
        return writeSamples<Unsigned8>;
    return kAudioFileWriteConverters[code * 2 + (bigEndian ? 1 : 0)];
}

int ZuAudioFile::bitsOfSampleCode(int code)
{
    return code >= 0 && code < kSampleCodeCount ? kAudioFileCodeBits[code] : 0;
}

// The one transfer buffer is allocated here and reused by readFrames and writeFrames. m_bufferSize
// has to match its length, as block sizes are computed from it.
ZuAudioFile::ZuAudioFile(const QString& fileName, ZuObject* owner)
    : ZuMediaFile(fileName, kAudio, owner)
    , m_bufferSize(kAudioFileBufferSize)
    , m_buffer(int(kAudioFileBufferSize), '\0')
{
}

// Closes through QFile and not through close(), because in a base destructor virtual calls no
// longer reach the derived class and writeHeader would be the one here that only returns false.
ZuAudioFile::~ZuAudioFile()
{
    if (m_image) {
        m_image->release();
        m_image = nullptr;
    }
    // The format classes wrote the final header already.
    m_isOpenFlag = false;
    m_writingFlag = false;
    QFile::close();
}

// Goes by the suffix alone and does not look at the file's contents. The match is for the whole
// suffix, so "aiff" gives null.
ZuAudioFile* ZuAudioFile::create(const QString& path, ZuObject* owner)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        return new ZuWaveFile(path, owner);
    if (suffix.compare(QLatin1String("aif"), Qt::CaseInsensitive) == 0)
        return new ZuAIFFFile(path, owner);
    return nullptr;
}

// The suffixes create accepts; a format added there belongs here too.
QStringList ZuAudioFile::fileSuffixes()
{
    return {QStringLiteral("wav"), QStringLiteral("aif")};
}

// Wider than fileSuffixes: create returns null for "mp3" and "ogg", so a suffix in this list does
// not mean that a ZuAudioFile can be made for it.
QStringList supportedAudioFileSuffixes()
{
    return {QCoreApplication::translate("ZuAudioFile", "aif"), QCoreApplication::translate("ZuAudioFile", "mp3"),
            QCoreApplication::translate("ZuAudioFile", "ogg"), QCoreApplication::translate("ZuAudioFile", "wav")};
}

// The suffix must bring its own dot, as none is added. With "take.wav" taken, the result is
// "take_2.wav" or the next free number; when all numbers to 100 are taken it is empty.
QString ZuAudioFile::uniqueFileName(const QString& path, const QString& suffix, bool addTimeStamp)
{
    if (path.isEmpty())
        return QString();
    // Old stamps come off before a new one is added, so a name saved again and again does not
    // collect stamps.
    QString base = strippedFileBase(normalizePath(cleanFileName(path)));
    if (addTimeStamp)
        base += QLatin1Char('_') + QDateTime::currentDateTimeUtc().toString(kAudioFileStampFormat);
    QString candidate = base + suffix;
    if (!fileNameTaken(candidate))
        return candidate;
    for (int n = kAudioFileFirstCounter; n <= kAudioFileLastCounter; ++n) {
        candidate = base + QStringLiteral("_%1").arg(n) + suffix;
        if (!fileNameTaken(candidate))
            return candidate;
    }
    return QString();
}

// Opens the file for reading when needed and succeeds only with a valid header. A header read
// earlier is kept over close, so opening again does not parse it again.
bool ZuAudioFile::load()
{
    if (m_writingFlag)
        return false;
    if (!m_isOpenFlag && QFile::exists()) {
        m_isOpenFlag = QFile::open(QIODevice::ReadOnly);
        if (m_isOpenFlag)
            readHeader();
    }
    if (!m_isOpenFlag) {
        close();
        return false;
    }
    // Needed for a file that was open already with its header unread. After the call above it
    // changes nothing, since readHeaderWith returns at once when the header was read.
    readHeader();
    if (!m_valid) {
        close();
        return false;
    }
    return true;
}

// May open the file, read its header and close it again.
bool ZuAudioFile::isValid()
{
    return headerValid();
}

double ZuAudioFile::length() const
{
    return m_durationSeconds;
}

// Made at the first request and kept until the destructor releases it; null as long as the header
// is not valid.
ZuMediaImage* ZuAudioFile::overviewImage()
{
    if (!m_image && headerValid())
        m_image = new ZuAudioImage(this);
    return m_image;
}

void ZuAudioFile::close()
{
    // The header goes out while the device is still open, because only now is the final frame
    // count known.
    if (QFile::isOpen() && (openMode() & QIODevice::WriteOnly))
        writeHeader();
    m_isOpenFlag = false;
    m_writingFlag = false;
    QFile::close();
    // A file opened again may hold other bytes.
    dropReadAhead();
    // No position is -1, so the first read after opening again counts as a seek and fills no
    // window.
    m_nextRead = -1;
}

// The copy gets only the file name and reads the format from disk, so settings changed here but
// not written are not carried over. It is returned even when its load fails.
ZuAudioFile* ZuAudioFile::clone()
{
    ZuAudioFile* copy = create(fileName(), nullptr);
    if (copy && m_isOpenFlag)
        copy->load();
    return copy;
}

bool ZuAudioFile::openWrite()
{
    // A second call while writing keeps what was written; the file is emptied only by the open
    // below.
    if (m_writingFlag)
        return true;
    if (m_isOpenFlag)
        return false;
    // The new file takes this object's format, never that of a file it
    // replaces: the caller's buffers are made for the format it set.
    if (!QFile::open(QIODevice::WriteOnly))
        return false;
    m_isOpenFlag = true;
    m_writingFlag = true;
    // The new file is empty, whatever the old header said.
    m_frameCount = 0;
    // With zero written frames the data start may still move, and the first writeFrames writes the
    // header again.
    m_framesWritten = 0;
    m_durationSeconds = 0.0;
    return true;
}

bool ZuAudioFile::beginWrite()
{
    if (!openWrite())
        return false;
    if (writeHeader())
        return true;
    // A file whose header could not be written would be unreadable, so it is deleted.
    close();
    QFile::remove();
    return false;
}

// A given path is used as it is, an existing file included; otherwise uniqueFileName finds a free
// name. An empty path fails either way.
bool ZuAudioFile::createFile(const QString& path, bool useGivenPath, bool addTimeStamp)
{
    if (m_isOpenFlag)
        return false;
    const QString name = useGivenPath && !path.isEmpty() ? path : uniqueFileName(path, suffix(), addTimeStamp);
    if (name.isEmpty())
        return false;
    if (name != fileName()) {
        // Another file: its header is still to be read.
        setFileName(name);
        m_headerRead = false;
        m_valid = false;
    }
    // The result is not needed: a folder that could not be made shows as a failed open in
    // beginWrite.
    QDir().mkpath(QFileInfo(name).path());
    return beginWrite();
}

// The base knows no container, so beginWrite and the first writeFrames fail unless a derived class
// overrides this.
bool ZuAudioFile::writeHeader()
{
    return false;
}

// Does nothing for a file without frames; its header is still written by close.
bool ZuAudioFile::updateHeader()
{
    return m_frameCount != 0 && writeHeader();
}

bool ZuAudioFile::seekTime(double seconds)
{
    return seekFrame(truncatedFrames(seconds, m_sampleRate));
}

bool ZuAudioFile::seekFrame(qint64 frame)
{
    qint64 position = 0;
    if (!framePosition(frame, position))
        return false;
    // Blocks written one after another already stand at the right position and need no seek.
    if (position == QFile::pos())
        return true;
    return seekBytes(position);
}

// The byte position is frame × frame size + data start: frame 1000 of 16-bit stereo with data at
// 44 is at 4044. The limit is tested by division, because the product itself could overflow.
// Frames past the end of the data are not refused.
bool ZuAudioFile::framePosition(qint64 frame, qint64& position) const
{
    const int bytesPerFrame = frameSize();
    if (!m_isOpenFlag || frame < 0 || bytesPerFrame <= 0
        || frame > (std::numeric_limits<qint64>::max() - m_dataOffset) / bytesPerFrame)
        return false;
    position = frame * bytesPerFrame + m_dataOffset;
    return true;
}

// Small reads in sequence share one file access. With 1000-byte reads from 0, the first goes
// straight to the file and the second fills a window from 1000 to 17384. The read at 17000 takes
// 384 bytes from it and 616 from a refill.
qint64 ZuAudioFile::readBytesAt(char* to, qint64 position, qint64 bytes)
{
    if (bytes <= 0)
        return 0;
    const bool continuing = position == m_nextRead;
    qint64 done = 0;
    if (continuing && bytes < kAudioFileReadAhead) {
        // What the window still holds, then a refill for the rest.
        const qint64 windowEnd = m_readAheadStart + m_readAheadSize;
        if (position >= m_readAheadStart && position < windowEnd) {
            done = std::min(bytes, windowEnd - position);
            std::memcpy(to, m_readAhead.constData() + (position - m_readAheadStart), size_t(done));
        }
        if (done < bytes) {
            // Allocated at the first small continuing read, so objects that only seek or read
            // large blocks do without it.
            if (m_readAhead.size() != int(kAudioFileReadAhead))
                m_readAhead.resize(int(kAudioFileReadAhead));
            m_readAheadStart = position + done;
            m_readAheadSize = readFileAt(*this, m_readAhead.data(), m_readAheadStart, kAudioFileReadAhead);
            // One refill is enough, as the request is smaller than the window; near the end of the
            // file the count comes out short.
            const qint64 more = std::min(bytes - done, m_readAheadSize);
            std::memcpy(to + done, m_readAhead.constData(), size_t(more));
            done += more;
        }
    } else {
        // A seek, or a read as large as the window: just the bytes asked for.
        dropReadAhead();
        done = readFileAt(*this, to, position, bytes);
    }
    m_nextRead = position + done;
    return done;
}

void ZuAudioFile::dropReadAhead()
{
    m_readAheadStart = 0;
    m_readAheadSize = 0;
}

// Fills all the frames asked for, with silence where the file has none: from 1000 frames, 300
// starting at 900 give 100 decoded and 200 silent ones, and the result is still true.
bool ZuAudioFile::readFrames(float** channels, qint64 startFrame, qint64 frameCount, ZuProgressHandler* progress)
{
    const int bytesPerFrame = frameSize();
    const ReadConverter convert = fileReadConverter();
    // A file being written cannot be read back through its write-only handle.
    if (!m_isOpenFlag || m_writingFlag || !channels || startFrame < 0 || frameCount < 0 || bytesPerFrame <= 0
        || !convert || m_channelCount > kMaxChannels)
        return false;
    // Only the data chunk holds frames; what follows it is not audio.
    const qint64 available = qMax<qint64>(0, m_frameCount - startFrame);
    qint64 position = 0;
    if (available > 0 && frameCount > 0 && !framePosition(startFrame, position))
        return false;
    // The channel count was checked above, so the pointers fit this array.
    float* cursors[kMaxChannels];
    std::copy(channels, channels + m_channelCount, cursors);
    const qint64 framesPerBlock = m_bufferSize / bytesPerFrame;
    bool cancelled = false;
    qint64 done = 0;
    while (done < frameCount && !cancelled) {
        const qint64 block = qMin(framesPerBlock, frameCount - done);
        // Limits the read to the frames the header promises, so chunks behind the audio are not
        // decoded as sound.
        const qint64 wanted = qMin(block, qMax<qint64>(0, available - done));
        qint64 got = 0;
        if (wanted > 0) {
            const qint64 bytes = readBytesAt(m_buffer.data(), position, wanted * bytesPerFrame);
            position += bytes;
            // In a file cut off inside a frame the incomplete frame is not decoded and becomes
            // silence.
            got = bytes / bytesPerFrame;
        }
        for (int c = 0; c < m_channelCount; ++c)
            std::fill(cursors[c] + done + got, cursors[c] + done + block, 0.0f);
        convert(cursors, m_buffer.constData(), got, m_channelCount, done);
        if (progress) {
            const qint64 size = QFile::size();
            // A true return from the handler stops after this block. The method still returns
            // true, and later frames in the buffers keep what they held.
            cancelled = progress->progress(size > 0 ? double(position) / double(size) : 1.0, QString());
        }
        done += block;
    }
    // The position rarely reaches the file's full size, so completion is reported separately.
    if (progress && !cancelled)
        progress->progress(1.0, QString());
    return true;
}

bool ZuAudioFile::readTime(float** channels, double start, double length)
{
    return readFrames(channels, truncatedFrames(start, m_sampleRate), truncatedFrames(length, m_sampleRate),
                      nullptr);
}

bool ZuAudioFile::writeFrames(float** channels, qint64 startFrame, qint64 frameCount)
{
    const int bytesPerFrame = frameSize();
    const WriteConverter convert = fileWriteConverter();
    if (!m_isOpenFlag || !m_writingFlag || !channels || startFrame < 0 || frameCount < 0 || bytesPerFrame <= 0
        || !convert || m_channelCount > kMaxChannels || frameCount > std::numeric_limits<qint64>::max() - startFrame)
        return false;
    // The header has to describe whichever is larger, the end of this write or a length set in
    // advance by setDuration. The sum cannot overflow, as that was tested above.
    const qint64 end = startFrame + frameCount;
    if (!canHoldFrames(qMax(end, m_frameCount)))
        return false;
    // Changes the caller's own buffers, so that they hold the samples limited as they go to the
    // file.
    for (int c = 0; c < m_channelCount; ++c) {
        float* samples = channels[c];
        for (qint64 i = 0; i < frameCount; ++i)
            samples[i] = limitedSample(samples[i]);
    }
    // The first frames go where the header as it is now puts them, chunk
    // records changed since creation included.
    if (m_framesWritten == 0 && !writeHeader())
        return false;
    // Comes after the header, because the position is computed from m_dataOffset, which
    // finishHeader sets.
    if (!seekFrame(startFrame))
        return false;
    const qint64 framesPerBlock = m_bufferSize / bytesPerFrame;
    for (qint64 done = 0; done < frameCount;) {
        const qint64 block = qMin(framesPerBlock, frameCount - done);
        convert(m_buffer.data(), channels, block, m_channelCount, done);
        const qint64 bytes = block * bytesPerFrame;
        // A short write ends the call before the counts below are updated, so they do not include
        // these frames.
        if (QFile::write(m_buffer.constData(), bytes) != bytes)
            return false;
        done += block;
    }
    // The highest frame reached, not a sum: writing frames 0 to 100 and then 50 to 80 again leaves
    // 100.
    m_framesWritten = qMax(m_framesWritten, end);
    if (end > m_frameCount) {
        m_frameCount = end;
        m_durationSeconds = double(m_frameCount) / m_sampleRate;
    }
    return true;
}

bool ZuAudioFile::writeTime(float** channels, double start, double length)
{
    return writeFrames(channels, truncatedFrames(start, m_sampleRate), truncatedFrames(length, m_sampleRate));
}

bool ZuAudioFile::isOpen() const
{
    return m_isOpenFlag;
}

bool ZuAudioFile::isWriting() const
{
    return m_writingFlag;
}

bool ZuAudioFile::headerValid()
{
    // While writing, the answer is whether the present settings could be written, not what an old
    // header said.
    if (m_writingFlag)
        return writableFormat();
    // Opens the file just for its header and closes it again; later calls answer from m_valid.
    if (!m_headerRead && QFile::exists()) {
        if (!load())
            return false;
        close();
    }
    return m_valid;
}

qint64 ZuAudioFile::frameCount() const
{
    return m_frameCount;
}

double ZuAudioFile::sampleRate() const
{
    return m_sampleRate;
}

int ZuAudioFile::channels() const
{
    return m_channelCount;
}

int ZuAudioFile::byteOrder() const
{
    return m_bigEndian ? 1 : 0;
}

qint64 ZuAudioFile::dataOffset() const
{
    return m_dataOffset;
}

int ZuAudioFile::bitsPerSample() const
{
    return m_bitsPerSample;
}

bool ZuAudioFile::isFloat() const
{
    return m_floatSamples;
}

// Stored unchecked; writableFormat judges it when a header is due. It changes the frame size and
// so every frame position, and has to be set before frames are written.
void ZuAudioFile::setChannels(int channels)
{
    m_channelCount = channels;
}

// As with channels, the value is stored unchecked and changes the frame size. For writing, 32
// means float samples.
void ZuAudioFile::setBitsPerSample(int bits)
{
    m_bitsPerSample = bits;
}

void ZuAudioFile::setDuration(double seconds)
{
    // Written as a negation so that NaN also becomes zero.
    if (!(seconds > 0))
        seconds = 0.0;
    qint64 frames = m_sampleRate > 0 ? qMax<qint64>(0, roundedFrames(seconds, m_sampleRate)) : 0;
    // Frames already written cannot be given up: setting 1 second after 88200 frames at 44100 Hz
    // keeps 88200 and makes it 2 seconds.
    if (m_writingFlag && frames < m_framesWritten) {
        frames = m_framesWritten;
        seconds = double(frames) / m_sampleRate;
    }
    m_frameCount = frames;
    m_durationSeconds = seconds;
}

// Keeps the frames and changes how long they last: 88200 frames are 2 seconds at 44100 Hz and
// 1.8375 at 48000. No samples are converted.
void ZuAudioFile::setSampleRate(double rate)
{
    m_sampleRate = rate;
    if (m_frameCount > 0 && rate > 0)
        m_durationSeconds = double(m_frameCount) / rate;
}

bool ZuAudioFile::appendFrom(ZuAudioFile* source, double sourceStart, double position, double length)
{
    // A file cannot be its own source, since it would have to be read while open for writing. The
    // negated test on the length refuses NaN too.
    if (!source || source == this || !(length > 0) || sourceStart < 0 || position < 0)
        return false;
    const bool sourceWasOpen = source->isOpen();
    if (!source->load())
        return false;
    bool ok = false;
    if (QFile::isOpen() && (openMode() & QIODevice::WriteOnly))
        ok = appendFrames(source, sourceStart, position, length);
    // Leaves the source as it was found: closed again only if this call opened it.
    if (!sourceWasOpen)
        source->close();
    return ok;
}

bool ZuAudioFile::appendFrames(ZuAudioFile* source, double sourceStart, double position, double length)
{
    const QString text = tr("Adding Audio File...");
    ZuApplication* application = ZuApplication::current();
    if (application)
        application->setCancelRequest(false);
    // An empty target takes over the source's format, so the first file appended decides it for
    // the ones that follow.
    if (m_frameCount == 0) {
        m_channelCount = source->channels();
        m_sampleRate = source->sampleRate();
        m_bitsPerSample = source->bitsPerSample();
        // The data may move with the new format.
        if (!writeHeader())
            return false;
    }
    // Frames are copied without resampling or remixing, so rate and channels must agree exactly;
    // the sample width may differ.
    if (source->channels() != m_channelCount || source->sampleRate() != m_sampleRate
        || m_channelCount > kMaxChannels)
        return false;

    const double rate = m_sampleRate;
    // One second of audio per step, which also sets the length of the buffers.
    const qint64 step = qMax<qint64>(1, qint64(rate));
    const qint64 sourceFrame = roundedFrames(sourceStart, rate);
    const qint64 targetFrame = roundedFrames(position, rate);
    const qint64 lengthFrames = roundedFrames(length, rate);
    // Starts at the present end, or at the target when that lies within the file. With 48000
    // frames and a target of 96000, 48000 silent frames are written first; with a target of 24000
    // there is no gap and old frames are overwritten.
    qint64 writeFrame = qMin(m_frameCount, targetFrame);
    if (sourceFrame < 0 || targetFrame < 0 || double(targetFrame - writeFrame) > kAudioFileMaxGapSeconds * rate
        || !canHoldFrames(targetFrame + lengthFrames))
        return false;
    const double total = source->length() + position;
    auto report = [&](double seconds) {
        if (application && total > 0)
            application->progress(seconds / total, text);
    };

    std::vector<std::vector<float>> buffers(size_t(m_channelCount), std::vector<float>(size_t(step), 0.0f));
    float* pointers[kMaxChannels];
    for (int c = 0; c < m_channelCount; ++c)
        pointers[c] = buffers[size_t(c)].data();

    // Relies on the buffers still being zero, so the silence has to be written before the source
    // is read into them.
    while (writeFrame < targetFrame) {
        const qint64 n = qMin(step, targetFrame - writeFrame);
        if (!writeFrames(pointers, writeFrame, n))
            return false;
        writeFrame += n;
        report(double(writeFrame) / rate);
    }
    for (qint64 done = 0; done < lengthFrames;) {
        const qint64 n = qMin(step, lengthFrames - done);
        // readFrames pads with silence past the source's end, so the target grows by the full
        // length even when the source is shorter.
        if (!source->readFrames(pointers, sourceFrame + done, n, nullptr) || !writeFrames(pointers, targetFrame + done, n))
            return false;
        done += n;
        report(double(sourceFrame + done) / rate);
    }
    // Puts the new frame count on disk without waiting for close.
    return writeHeader();
}

bool ZuAudioFile::isBigEndian() const
{
    return m_bigEndian;
}

// The base stores no chunks, so setChunk can replace a record it finds but not add one unless a
// derived class overrides this.
bool ZuAudioFile::addChunk(quint32 id, const char* data, quint32 size, bool rewriteHeader)
{
    return false;
}

// Changes the record in memory only; the next header written takes it to the file. The size limit
// comes from the int length given to QByteArray.
bool ZuAudioFile::setChunk(quint32 id, const char* data, quint32 size)
{
    if (!chunksChangeable() || (size > 0 && !data) || size > quint32(std::numeric_limits<int>::max()))
        return false;
    for (Chunk& chunk : m_chunks) {
        if (chunk.id == id) {
            // QByteArray makes its own copy, so the caller's data need not outlive the call.
            chunk.data = QByteArray(data, int(size));
            return true;
        }
    }
    return addChunk(id, data, size, false);
}

// Reads the audio twice, first for the largest absolute sample and then to scale it, so only one
// block is held in memory. The copy is a WAV file whatever format this one has.
bool ZuAudioFile::normalizeTo(const QString& path, float* peak)
{
    if (!load())
        return false;
    QFile::remove(path);
    auto* target = new ZuWaveFile(path, nullptr);
    target->setSampleRate(m_sampleRate);
    target->setBitsPerSample(m_bitsPerSample);
    target->setChannels(m_channelCount);
    // The path is used as given, so the time stamp flag has no effect here.
    if (!target->createFile(path, true, true)) {
        close();
        target->release();
        return false;
    }

    std::vector<std::vector<float>> buffers(size_t(m_channelCount),
                                            std::vector<float>(size_t(kAudioFileNormalizeBlock), 0.0f));
    float* pointers[kMaxChannels];
    for (int c = 0; c < m_channelCount; ++c)
        pointers[c] = buffers[size_t(c)].data();
    const qint64 frames = m_frameCount;
    bool ok = true;
    float largest = 0.0f;
    for (qint64 at = 0; ok && at < frames; at += kAudioFileNormalizeBlock) {
        const qint64 n = qMin<qint64>(kAudioFileNormalizeBlock, frames - at);
        ok = readFrames(pointers, at, n, nullptr);
        for (int c = 0; ok && c < m_channelCount; ++c) {
            // A NaN sample compares false and leaves the peak as it was.
            for (qint64 i = 0; i < n; ++i)
                largest = std::max(largest, std::fabs(pointers[c][i]));
        }
    }
    // The peak is that of the source before scaling, and it is handed out even if writing the copy
    // fails later.
    if (ok && peak)
        *peak = largest;
    // Silence has no peak to scale by: the copy stays silent.
    const float scale = largest > 0.0f ? 1.0f / largest : 1.0f;
    // Brings the peak to full scale: a peak of 0.5 gives a factor of 2, and a float file with a
    // peak of 2.0 is halved before writeFrames would cut it off.
    for (qint64 at = 0; ok && at < frames; at += kAudioFileNormalizeBlock) {
        const qint64 n = qMin<qint64>(kAudioFileNormalizeBlock, frames - at);
        ok = readFrames(pointers, at, n, nullptr);
        for (int c = 0; ok && c < m_channelCount; ++c) {
            for (qint64 i = 0; i < n; ++i)
                pointers[c][i] *= scale;
        }
        ok = ok && target->writeFrames(pointers, at, n);
    }
    close();
    if (!ok) {
        // Closed before it is deleted, so that the header written at close does not go to a
        // removed path.
        target->close();
        target->release();
        QFile::remove(path);
        return false;
    }
    target->setDuration(double(frames) / m_sampleRate);
    target->updateHeader();
    target->close();
    target->release();
    return true;
}

bool ZuAudioFile::seekBytes(qint64 position)
{
    return QFile::seek(position);
}

void ZuAudioFile::readHeader()
{
}

bool ZuAudioFile::formatUsable(double rate, int channels, int bits, bool floatSamples)
{
    // Negated so that a NaN rate is refused as well.
    if (!(rate >= kMinSampleRate && rate <= kMaxSampleRate))
        return false;
    if (channels < 1 || channels > kMaxChannels)
        return false;
    if (floatSamples)
        return bits == 32;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rounds up to whole bytes: 12 bits take 16, 20 take 24, and 24 stay 24. Zero and negative widths
// give 0.
int ZuAudioFile::containerBits(int bits)
{
    return bits > 0 ? (bits + 7) / 8 * 8 : 0;
}

bool ZuAudioFile::isChunkId(const char* id)
{
    for (int i = 0; i < 4; ++i) {
        // Taken as unsigned, because a byte above 0x7f could be negative as a plain char. Space is
        // allowed, as in "fmt ".
        const unsigned char c = static_cast<unsigned char>(id[i]);
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

// Compares exactly four bytes; neither side needs a terminator.
bool ZuAudioFile::sameId(const char* id, const char* expected)
{
    return std::memcmp(id, expected, 4) == 0;
}

int ZuAudioFile::frameSize() const
{
    // Two channels of 24 bits are 48 bits and so 6 bytes. An unset format can give 0, which is why
    // callers refuse sizes that are not positive.
    return (m_channelCount * m_bitsPerSample) >> 3;
}

bool ZuAudioFile::writableFormat() const
{
    return formatUsable(m_sampleRate, m_channelCount, m_bitsPerSample, m_bitsPerSample == 32);
}

// The order of the conditions is the order of the reads: the size follows directly after the four
// id bytes. The id gets no terminator.
bool ZuAudioFile::readChunkHeader(ZuFile& file, qint64 position, char* id, quint32& size)
{
    return file.seek(position) && file.read(id, 4) == 4 && file.read(size);
}

void ZuAudioFile::setReadFormat(const HeaderInfo& header)
{
    m_sampleRate = header.rate;
    m_channelCount = header.channels;
    m_bitsPerSample = header.bits;
    m_floatSamples = header.floatSamples;
    m_bigEndian = header.bigEndian;
    m_dataOffset = header.dataOffset;
    m_frameCount = header.frames;
    // The reader must have delivered a rate other than zero.
    m_durationSeconds = double(header.frames) / header.rate;
}

void ZuAudioFile::readHeaderWith(HeaderReader reader)
{
    if (m_headerRead)
        return;
    m_valid = false;
    if (!QFile::isOpen())
        return;
    // Set before the reader runs, so a file with a bad header is not parsed again. A file that was
    // not open leaves it unset and can be tried later.
    m_headerRead = true;
    HeaderInfo header;
    if (!reader(*this, header))
        return;
    setReadFormat(header);
    m_valid = true;
}

// Leaves the data offset at its default, because only the container's header decides where the
// data starts.
ZuAudioFile::HeaderInfo ZuAudioFile::writeFormat() const
{
    HeaderInfo header;
    header.rate = m_sampleRate;
    header.channels = m_channelCount;
    header.bits = m_bitsPerSample;
    // 32-bit audio is always written as floats.
    header.floatSamples = m_bitsPerSample == 32;
    header.bigEndian = m_bigEndian;
    header.frames = m_frameCount;
    return header;
}

// Until the first frame is written, the header may grow or shrink. After that the data start is
// fixed, since frames on disk would no longer be where the header puts them.
bool ZuAudioFile::headerWritable(qint64 dataStart) const
{
    return QFile::isOpen() && (openMode() & QIODevice::WriteOnly) && writableFormat() && canHoldFrames(m_frameCount)
        && (m_framesWritten == 0 || dataStart == m_dataOffset);
}

bool ZuAudioFile::finishHeader(qint64 dataStart, qint64 dataSize, bool bigEndian)
{
    m_dataOffset = dataStart;
    m_bigEndian = bigEndian;
    // 32-bit audio is always written as floats.
    m_floatSamples = m_bitsPerSample == 32;
    const qint64 end = dataStart + dataSize;
    bool ok = true;
    // A chunk of odd size is followed by a zero byte: 3 bytes of data at 44 end at 47, and the
    // zero there makes the file 48 bytes long. Writing it also extends a file that is still too
    // short.
    if (dataSize & 1) {
        const char zero = 0;
        ok = QFile::seek(end) && QFile::write(&zero, 1) == 1;
    } else if (QFile::size() < end) {
        // Lengthens the file to what the header promises when fewer frames are written so far; a
        // longer file is not cut.
        ok = QFile::resize(end);
    }
    // The fields now match the file, so after closing it, it counts as read and is not parsed
    // again.
    m_headerRead = ok;
    m_valid = ok;
    return ok;
}

// Refuses every count, which keeps writeFrames and headerWritable from succeeding without a
// container's own limits.
bool ZuAudioFile::canHoldFrames(qint64 frames) const
{
    return false;
}

bool ZuAudioFile::unsignedBytes() const
{
    return false;
}

// For derived classes to call before this base is destroyed, while close still reaches their own
// writeHeader. A file open for reading is left alone.
void ZuAudioFile::finishWriting()
{
    if (m_writingFlag)
        close();
}

// Only whole-byte widths have a converter; any other, such as 12, gives null and makes readFrames
// fail.
ZuAudioFile::ReadConverter ZuAudioFile::fileReadConverter() const
{
    switch (m_bitsPerSample) {
    case 8: return readConverter(kSample8, m_bigEndian, unsignedBytes());
    case 16: return readConverter(kSample16, m_bigEndian);
    case 24: return readConverter(kSample24, m_bigEndian);
    // Only here does the header's float flag matter, as integer and float samples share this
    // width.
    case 32: return readConverter(m_floatSamples ? kSampleFloat : kSample32, m_bigEndian);
    default: return nullptr;
    }
}

// Ignores the float flag, which finishHeader sets to agree with what is written here.
ZuAudioFile::WriteConverter ZuAudioFile::fileWriteConverter() const
{
    // 32-bit audio is always written as floats.
    switch (m_bitsPerSample) {
    case 8: return writeConverter(kSample8, m_bigEndian, unsignedBytes());
    case 16: return writeConverter(kSample16, m_bigEndian);
    case 24: return writeConverter(kSample24, m_bigEndian);
    case 32: return writeConverter(kSampleFloat, m_bigEndian);
    default: return nullptr;
    }
}

// Chunk records may change until the first frame is on disk; later a different size could move the
// data start, which headerWritable refuses.
bool ZuAudioFile::chunksChangeable() const
{
    return !(m_writingFlag && m_framesWritten > 0);
}
