/*
 * Supplies waveform peaks for drawing, from a cached peak file at coarse zoom and from the audio
 * itself at fine zoom. Requests go through stateLocked, which compares the peak file on disk with
 * the last known shape of the audio and decides between using it, waiting and building it. Builds
 * run on a separate thread, with a claim on the path that keeps two builders from working on one
 * file. m_mutex guards the shape, the state flags and the thread pointer, so methods ending in
 * Locked and takeAudioShape expect it to be held; m_pathMutex guards just the published path.
 */
#include "audio/files/zuaudioimagefile.h"

#include "audio/files/zuaudiofile.h"
#include "audio/files/zuaudioimagefilethread.h"
#include "audio/files/zumediapool.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr char kPeakMagic[4] = {'P', 'I', 'F', 'F'};
const QLatin1String kPeakSuffix(".peak");
const QLatin1String kPeakCacheFolder("/peaks/");
// Blocks of the peak file read at a time.
constexpr qint64 kReadBlocks = 1024;
// Audio frames read at a time for fine zoom levels.
constexpr qint64 kReadFrames = 1024;
constexpr double kComputedByteScale = 255.0;
constexpr int kByteMax = 255;

// Atomic because builds may be started from reading threads while another thread changes the
// pause.
std::atomic<int> g_buildPauseMs{ZuAudioImageFile::kDefaultBuildPauseMs};

} // namespace

char ZuAudioImageFile::magnitudeByte(float magnitude)
{
    // Written as a negated comparison so that NaN gives 0 too, like zero and negative values.
    if (!(magnitude > 0.0f))
        return 0;
    // Fractions are cut off and anything above full scale stays at 255: 0.5 gives 127.5 and so
    // 127, while 1.2 gives 306 and so 255.
    const double scaled = double(magnitude) * kComputedByteScale;
    return char(scaled >= kByteMax ? kByteMax : int(scaled));
}

ZuAudioImageFile::Header ZuAudioImageFile::makePeakHeader()
{
    Header header;
    // Clears the whole struct, so that no field or padding holds leftover bytes.
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, kPeakMagic, sizeof header.magic);
    header.version = kVersion;
    header.headerSize = kHeaderSize;
    header.channels = 1;
    header.frames = 0;
    header.blockFrames = kBlockFrames;
    header.completeMark = kCompleteMark;
    return header;
}

bool ZuAudioImageFile::checkPeakHeader(const Header& header, bool allowEmpty)
{
    if (std::memcmp(header.magic, kPeakMagic, sizeof header.magic) != 0)
        return false;
    // A higher version or a larger header is accepted, but the block size must match exactly,
    // since all position arithmetic here uses kBlockFrames.
    if (header.version < kVersion || header.headerSize < kHeaderSize || header.channels <= 0
        || header.blockFrames != kBlockFrames)
        return false;
    // A header fresh from makePeakHeader has 0 frames and passes only with allowEmpty.
    if (allowEmpty)
        return true;
    return header.frames > 0
        && (header.completeMark == kCompleteMark || qint64(header.completeMark) < qint64(header.frames));
}

void ZuAudioImageFile::swapPeakHeader(Header& header)
{
    // Swaps the 32-bit fields after the magic, which is plain characters and has no byte order. A
    // second call restores the first state.
    auto* fields = reinterpret_cast<quint32*>(reinterpret_cast<char*>(&header) + sizeof header.magic);
    for (int i = 0; i < kHeaderFields; ++i)
        fields[i] = qbswap(fields[i]);
}

qint64 ZuAudioImageFile::requiredFileSize(qint64 frames, int channels)
{
    // Each block holds two bytes per channel, a high and a low peak. Ten blocks of stereo audio
    // therefore need 40 bytes after the header.
    return kHeaderSize + frames * channels * 2 / kBlockFrames;
}

void ZuAudioImageFile::setBuildPauseMs(int ms)
{
    g_buildPauseMs = std::max(0, ms);
}

int ZuAudioImageFile::buildPauseMs()
{
    return g_buildPauseMs;
}

void ZuAudioImageFile::ReaderReleaser::operator()(ZuAudioFile* file) const
{
    file->release();
}

ZuAudioImageFile::ReaderPtr ZuAudioImageFile::openAudioReader(const QString& path)
{
    ReaderPtr reader;
    {
        // A reader of one thread: it never enters the pool, where a clear
        // on the GUI thread would release it while this thread reads.
        const ZuMediaPool::Unlisted unlisted;
        reader.reset(ZuAudioFile::create(path, nullptr));
    }
    if (!reader)
        return nullptr;
    // A file that does not load, or whose channel count is outside 1 to kMaxChannels, gives null,
    // and the smart pointer releases the reader on the way out.
    if (!reader->load() || reader->channels() <= 0 || reader->channels() > ZuAudioFile::kMaxChannels)
        return nullptr;
    return reader;
}

ZuAudioImageFile::ZuAudioImageFile(ZuAudioFile* audioFile)
    : ZuFile(QString(), nullptr)
    , m_audioFile(audioFile)
    , m_header(makePeakHeader())
{
    // Asked for its side effect: when no fitting peak file exists, a build starts as soon as the
    // object is created.
    isReady();
}

ZuAudioImageFile::~ZuAudioImageFile()
{
    ZuAudioImageFileThread* thread = nullptr;
    {
        // The pointer is taken under the mutex but deleted after unlocking, so that nobody has to
        // wait for the mutex while the builder thread is being joined.
        const std::lock_guard<std::mutex> locker(m_mutex);
        thread = m_thread;
        m_thread = nullptr;
    }
    delete thread;
}

ZuAudioFile* ZuAudioImageFile::audioFile() const
{
    return m_audioFile;
}

bool ZuAudioImageFile::isReady()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    const State state = stateLocked();
    // The answer stays false for a build started here; a later call finds the finished file.
    if (state == State::NeedsBuild)
        buildLocked();
    return state == State::Ready;
}

bool ZuAudioImageFile::isBuilding() const
{
    QString path;
    {
        // Takes the small path mutex instead of m_mutex, which other threads may hold during file
        // access. The path is copied so that the claim is looked up with no lock of this object
        // held.
        const std::lock_guard<std::mutex> locker(m_pathMutex);
        path = m_peakPath;
    }
    return !path.isEmpty() && ZuAudioImageFileThread::isClaimed(path);
}

bool ZuAudioImageFile::setPeakFileName()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    takeAudioShape();
    return peakFileNameLocked();
}

bool ZuAudioImageFile::build()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    // Asked for explicitly: earlier failures do not count.
    m_attempted = false;
    // True means that a build is running, whether started now, earlier or by another object on the
    // same path; it does not mean that the peak file is ready.
    return buildLocked();
}

void ZuAudioImageFile::takeAudioShape()
{
    // The audio file belongs to one thread; other threads use what it said last.
    if (!m_audioFile || m_audioFile->thread() != QThread::currentThread())
        return;
    AudioShape shape;
    // A file still being written has no final length, so its shape counts as invalid and no peaks
    // are built for it.
    shape.valid = m_audioFile->headerValid() && !m_audioFile->isWriting();
    if (shape.valid) {
        shape.path = m_audioFile->absoluteFilePath();
        shape.rate = m_audioFile->sampleRate();
        shape.frames = m_audioFile->frameCount();
        shape.channels = m_audioFile->channels();
        shape.valid = shape.frames > 0 && shape.channels > 0 && shape.channels <= ZuAudioFile::kMaxChannels
            && shape.rate > 0.0;
    }
    // A different path, rate, length or validity makes the header read so far worthless;
    // stateLocked then reads it again.
    if (!(shape == m_shape))
        m_ready = false;
    m_shape = shape;
}

QString ZuAudioImageFile::cachedPeakFilePath(const QString& audioPath)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || audioPath.isEmpty())
        return QString();
    // The hash turns a path of any length, separators included, into a fixed name of 40 hex
    // digits, and the same audio path leads back to the same cache file.
    const QByteArray hash = QCryptographicHash::hash(audioPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return cache + kPeakCacheFolder + QString::fromLatin1(hash) + kPeakSuffix;
}

QStringList ZuAudioImageFile::peakFilePaths(const QString& audioPath)
{
    if (audioPath.isEmpty())
        return {};
    // Made absolute first, because peakFileNameLocked hashes the absolute path as well; a relative
    // one would give another cache name.
    const QString absolute = QFileInfo(audioPath).absoluteFilePath();
    // Lists the places where a peak file may lie, whether or not one exists: for "song.wav" first
    // "song.wav.peak" beside it, then the cache file.
    QStringList paths{absolute + kPeakSuffix};
    const QString cached = cachedPeakFilePath(absolute);
    if (!cached.isEmpty())
        paths.append(cached);
    return paths;
}

bool ZuAudioImageFile::peakFileNameLocked()
{
    if (!m_shape.valid)
        return false;
    const QFileInfo audio(m_shape.path);
    QString name = m_shape.path + kPeakSuffix;
    // The peak file lies beside the audio when that folder is writable, otherwise in the cache
    // folder, which is created on demand. If neither works there is no name, and stateLocked
    // answers Waiting.
    if (!QFileInfo(audio.absolutePath()).isWritable()) {
        name = cachedPeakFilePath(m_shape.path);
        if (name.isEmpty() || !QDir().mkpath(QFileInfo(name).absolutePath()))
            return false;
    }
    if (name != fileName()) {
        // The name of a QFile must not change while it is open, so it is closed first. m_ready
        // described the old file and is cleared.
        QFile::close();
        setFileName(name);
        m_ready = false;
        // The one place where both mutexes are held: m_mutex first, then m_pathMutex. Keep this
        // order in new code, or two threads could block each other.
        const std::lock_guard<std::mutex> locker(m_pathMutex);
        m_peakPath = name;
    }
    return true;
}

bool ZuAudioImageFile::builderRunningLocked() const
{
    // The claim alone: a builder lets go of it after its file is in place,
    // while its thread may still be ending.
    return ZuAudioImageFileThread::isClaimed(fileName());
}

ZuAudioImageFile::State ZuAudioImageFile::stateLocked()
{
    // The order matters: the file name depends on the shape, and the claim is looked up by that
    // name.
    takeAudioShape();
    if (!m_shape.valid || !peakFileNameLocked() || builderRunningLocked())
        return State::Waiting;
    // The header is read just once per peak file; after that m_ready spares the read until
    // something clears it.
    if (!m_ready && QFile::open(QIODevice::ReadOnly)) {
        Header header;
        const bool whole = QFile::read(reinterpret_cast<char*>(&header), sizeof header) == qint64(sizeof header);
        QFile::close();
        if (whole) {
            // The fields are stored big-endian, so a little-endian machine swaps them before the
            // check.
            if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
                swapPeakHeader(header);
            if (checkPeakHeader(header, false)) {
                m_header = header;
                m_ready = true;
            }
        }
    }
    // Checked every time: the file on disk may have been cut since.
    if (m_ready && m_header.channels == m_shape.channels && m_header.frames == quint32(m_shape.frames)
        && QFileInfo(fileName()).size() >= requiredFileSize(m_shape.frames, m_shape.channels)) {
        // The build did its job: damage found later is rebuilt again.
        m_attempted = false;
        return State::Ready;
    }
    // The file is missing or does not fit, so the next call reads the header afresh.
    m_ready = false;
    // A build for this audio that left no fitting file is not repeated.
    if (m_attempted && m_builtFor == m_shape)
        return State::Waiting;
    return State::NeedsBuild;
}

bool ZuAudioImageFile::buildLocked()
{
    m_ready = false;
    takeAudioShape();
    if (!m_shape.valid || !peakFileNameLocked())
        return false;
    // This object's own builder is still at work, and its file will serve.
    if (m_thread && m_thread->holdsClaim())
        return true;
    // An ended build, or one whose thread is ending: joined here.
    delete m_thread;
    m_thread = nullptr;
    // Another object builds this path: its file is read once it is done.
    if (!ZuAudioImageFileThread::claim(fileName()))
        return true;
    m_attempted = true;
    m_builtFor = m_shape;
    // Done after the claim was won; earlier it could delete a file that another builder had just
    // put in place.
    QFile::remove(fileName());
    m_thread = new ZuAudioImageFileThread(m_shape.path, fileName(), buildPauseMs());
    // Builds may start on a reading thread; the thread object stays with this one.
    if (m_thread->thread() != thread())
        m_thread->moveToThread(thread());
    m_thread->start(QThread::LowestPriority);
    return true;
}

bool ZuAudioImageFile::requestFits(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                                   int peakColumns) const
{
    // Infinite or NaN values and a zoom of 0 are refused before they reach the divisions and
    // integer conversions that follow.
    if (!std::isfinite(start) || start < 0.0 || !std::isfinite(pixelsPerSecond) || pixelsPerSecond <= 0.0)
        return false;
    // The channel count is checked before the pointers are, since the test below reads
    // peakChannels entries of peaks. A count of 0 is allowed and writes nothing.
    if (count < 0 || count > peakColumns || !peaks || peakChannels <= 0 || peakChannels > ZuAudioFile::kMaxChannels)
        return false;
    return std::all_of(peaks, peaks + peakChannels, [](const char* column) { return column != nullptr; });
}

bool ZuAudioImageFile::readPeaks(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                                 int peakColumns)
{
    if (!requestFits(start, pixelsPerSecond, count, peaks, peakChannels, peakColumns))
        return false;
    AudioShape shape;
    QString peakPath;
    {
        // The mutex covers the state check and the copies of shape and path. It has to be free
        // again before computePeaks, which locks it itself; std::mutex cannot be locked twice by
        // one thread.
        const std::lock_guard<std::mutex> locker(m_mutex);
        const State state = stateLocked();
        if (state == State::NeedsBuild)
            buildLocked();
        // state still holds the value from before the build was started, so the first request
        // without a peak file returns false.
        if (state != State::Ready || peakChannels != m_shape.channels)
            return false;
        shape = m_shape;
        peakPath = fileName();
    }
    // A column narrower than one block cannot be drawn from blocks. At 48000 Hz and 100 pixels per
    // second a column spans 480 frames, and that number is compared with kBlockFrames.
    if (shape.rate / pixelsPerSecond < double(kBlockFrames))
        return computePeaks(start, pixelsPerSecond, count, peaks, peakChannels, peakColumns);
    // Read without the mutex: a rebuild writes aside and renames, so this
    // handle keeps the file it opened.
    const int channels = shape.channels;
    // Whole blocks only; frames after the last full block get no column at this zoom.
    const qint64 blockCount = shape.frames / kBlockFrames;
    const double firstBlockReal = shape.rate * start / kBlockFrames;
    // Compared as doubles before the conversion, so a start far past the end cannot overflow
    // qint64.
    if (!(firstBlockReal < double(blockCount)))
        return false;
    const qint64 firstBlock = qint64(firstBlockReal);
    const qint64 blockBytes = qint64(channels) * 2;
    QFile file(peakPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kHeaderSize + firstBlock * blockBytes))
        return false;
    // At least 1 because of the zoom check above, so one block completes at most one column.
    const double blocksPerPixel = shape.rate / pixelsPerSecond / kBlockFrames;
    std::vector<unsigned char> high(size_t(channels), 0);
    std::vector<unsigned char> low(size_t(channels), 0);
    std::vector<char> buffer(size_t(kReadBlocks * blockBytes));
    double accumulated = 0.0;
    int column = 0;
    qint64 remaining = blockCount - firstBlock;
    while (column < count && remaining > 0) {
        const qint64 wanted = std::min(kReadBlocks, remaining);
        const qint64 got = file.read(buffer.data(), wanted * blockBytes);
        // The division drops an incomplete block. No whole block at all means that the file is
        // shorter than its header says, and the request fails.
        const qint64 blocks = got > 0 ? got / blockBytes : 0;
        if (blocks == 0)
            return false;
        remaining -= blocks;
        // Peaks run from 0 to 255; read as signed char, 200 would become -56 and lose against
        // smaller values.
        const auto* block = reinterpret_cast<const unsigned char*>(buffer.data());
        for (qint64 b = 0; b < blocks && column < count; ++b, block += blockBytes) {
            for (int c = 0; c < channels; ++c) {
                // Both bytes are magnitudes, the low peak too, so the larger one wins in either
                // case.
                high[size_t(c)] = std::max(high[size_t(c)], block[c * 2]);
                low[size_t(c)] = std::max(low[size_t(c)], block[c * 2 + 1]);
            }
            accumulated += 1.0;
            // The remainder is carried over so that columns do not drift. With 2.5 blocks per
            // pixel they end after blocks 3, 5, 8 and 10, taking 3, 2, 3 and 2 blocks.
            if (accumulated >= blocksPerPixel) {
                for (int c = 0; c < channels; ++c) {
                    peaks[c][column * 2] = char(high[size_t(c)]);
                    peaks[c][column * 2 + 1] = char(low[size_t(c)]);
                    high[size_t(c)] = 0;
                    low[size_t(c)] = 0;
                }
                accumulated -= blocksPerPixel;
                ++column;
            }
        }
    }
    // Also reached when the audio ends before count columns are filled. The remaining columns, and
    // one begun but not completed, keep what the caller's buffers held.
    return true;
}

bool ZuAudioImageFile::computePeaks(double start, double pixelsPerSecond, int count, char** peaks, int peakChannels,
                                    int peakColumns)
{
    if (!requestFits(start, pixelsPerSecond, count, peaks, peakChannels, peakColumns))
        return false;
    QString path;
    {
        const std::lock_guard<std::mutex> locker(m_mutex);
        takeAudioShape();
        if (!m_shape.valid)
            return false;
        path = m_shape.path;
    }
    // A separate reader for this call, because the audio file object belongs to one thread and
    // this may be another.
    ReaderPtr reader(openAudioReader(path));
    // The reader parsed the header anew, so its channel count may differ from the shape copied
    // earlier; reading would then overrun or underfill the buffers.
    if (!reader || reader->channels() != peakChannels)
        return false;
    const double rate = reader->sampleRate();
    const qint64 frames = reader->frameCount();
    const double framesPerPixel = rate / pixelsPerSecond;
    const double firstReal = rate * start;
    // A start past the end is no error here: the peaks stay untouched and the call succeeds.
    if (!(firstReal < double(frames)))
        return true;
    const qint64 first = qint64(firstReal);
    // The smaller value is chosen as a double, so a huge request cannot overflow. A start of 2
    // seconds at 48000 Hz begins at frame 96000, and 100 columns of 480 frames scan 48000 frames
    // unless the audio ends sooner.
    const qint64 toScan = qint64(std::min(double(frames - first), double(count) * framesPerPixel));
    const int channels = peakChannels;
    std::vector<std::vector<float>> samples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(kReadFrames)));
    std::vector<float*> pointers;
    for (auto& channel : samples)
        pointers.push_back(channel.data());
    std::vector<float> high(size_t(channels), 0.0f);
    std::vector<float> low(size_t(channels), 0.0f);
    double accumulated = 0.0;
    int column = 0;
    for (qint64 done = 0; done < toScan && column < count;) {
        const qint64 n = std::min(kReadFrames, toScan - done);
        if (!reader->readFrames(pointers.data(), first + done, n, nullptr))
            return false;
        for (qint64 i = 0; i < n && column < count; ++i) {
            for (int c = 0; c < channels; ++c) {
                const float v = samples[size_t(c)][size_t(i)];
                // Both extremes start from 0, so a column with samples on one side of zero has 0
                // for the other. A NaN lands in the second branch, where std::min keeps the old
                // value.
                if (v >= 0.0f)
                    high[size_t(c)] = std::max(high[size_t(c)], v);
                else
                    low[size_t(c)] = std::min(low[size_t(c)], v);
            }
            accumulated += 1.0;
            if (accumulated >= framesPerPixel) {
                for (int c = 0; c < channels; ++c) {
                    peaks[c][column * 2] = magnitudeByte(high[size_t(c)]);
                    // Negated because magnitudeByte turns negative values into 0: a low of -0.5 is
                    // stored as 127.
                    peaks[c][column * 2 + 1] = magnitudeByte(-low[size_t(c)]);
                    high[size_t(c)] = 0.0f;
                    low[size_t(c)] = 0.0f;
                }
                // high, low and the remainder live outside the read loop, so a column may span two
                // reads of kReadFrames.
                accumulated -= framesPerPixel;
                ++column;
            }
        }
        done += n;
    }
    return true;
}
