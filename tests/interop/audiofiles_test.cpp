// Interoperability of the WAV and AIFF files with libsndfile and sox: what
// this code writes, libsndfile reads with the same integers; what libsndfile
// and sox write, this code reads with the same samples. Fixtures are made
// here, at test time.
#include "audio/files/zuaudiofile.h"

#include "audio/files/audiofiletesting.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace orvanta::test;

namespace {

constexpr int kRate = 44100;
// Odd, so that 8-bit mono data needs its pad byte; more than one conversion block.
constexpr int kFrames = 10001;

// Lets a unique_ptr close the file on every way out, a failed ASSERT included. It is not called
// for a null pointer, so a failed open needs no extra care.
struct SndCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndPtr = std::unique_ptr<SNDFILE, SndCloser>;

using InteropTest = TemporaryFolderTest;

// The integer this code stores for a sample, at the top of a 32-bit word as
// libsndfile's integer reads give it.
int storedInt(int bits, float x)
{
    x = std::max(-1.0f, std::min(1.0f, x));
    switch (bits) {
    // Scaling by 128 takes -1.0 to -128, but 1.0 to 128, one more than a byte holds, hence the
    // limit of 127. Multiplying moves the value to the top byte without shifting a negative
    // number.
    case 8: return std::min(127, int(x * 128.0f)) * (1 << 24);
    // The fraction is cut off, not rounded: 0.5 gives 16383.5, stored as 16383 and returned as
    // 16383 * 65536 = 1073676288. The ends are -32767 and 32767, so -32768 does not occur.
    case 16: return int(x * 32767.0f) * (1 << 16);
    case 24: return int(x * 8388607.0f) * (1 << 8);
    default: return 0;
    }
}

// Every frame of a file through this code, interleaved.
std::vector<float> readOurs(const QString& file, int& channels, qint64& frames)
{
    AudioFilePtr audio(ZuAudioFile::create(file, nullptr));
    // On failure the result is empty, and channels and frames keep the caller's values; callers
    // start them at 0 so that their checks fail.
    if (!audio || !audio->load())
        return {};
    channels = audio->channels();
    frames = audio->frameCount();
    std::vector<std::vector<float>> planar(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    auto channelPointers = pointers(planar);
    if (!audio->readFrames(channelPointers.data(), 0, frames, nullptr))
        return {};
    std::vector<float> interleaved(size_t(channels * frames));
    for (qint64 i = 0; i < frames; ++i) {
        // readFrames fills one buffer per channel, while libsndfile mixes the channels frame by
        // frame. In a stereo file the second channel of frame 3 goes to index 3 * 2 + 1 = 7.
        for (int c = 0; c < channels; ++c)
            interleaved[size_t(i * channels + c)] = planar[size_t(c)][size_t(i)];
    }
    return interleaved;
}

// Every frame of a file through libsndfile, as this code's floats: integer
// reads scaled by 2^-31, float files as they are.
std::vector<float> readTheirs(const QString& file, SF_INFO& info)
{
    // libsndfile wants a cleared format when it opens a file for reading. Clearing here lets
    // callers pass an info that is unset or left from a write.
    info = SF_INFO();
    SndPtr snd(sf_open(QFile::encodeName(file).constData(), SFM_READ, &info));
    if (!snd)
        return {};
    const size_t count = size_t(info.frames * info.channels);
    std::vector<float> out(count);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    if (subtype == SF_FORMAT_FLOAT) {
        if (sf_readf_float(snd.get(), out.data(), info.frames) != info.frames)
            return {};
        return out;
    }
    std::vector<int> ints(count);
    if (sf_readf_int(snd.get(), ints.data(), info.frames) != info.frames)
        return {};
    // Integer reads put a sample at the top of 32 bits, whatever its width: a 16-bit 1 arrives as
    // 65536 and becomes 65536 / 2147483648 = 1 / 32768. Dividing as double leaves the conversion
    // to float as the one rounding step.
    for (size_t i = 0; i < count; ++i)
        out[i] = float(double(ints[i]) / 2147483648.0);
    return out;
}

// Writes one file per format with this code, then compares format, length and each sample as
// libsndfile sees them.
TEST_F(InteropTest, LibsndfileReadsTheIntegersThisCodeWrites)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        int format; // as libsndfile reports it
        bool extraChunk;
    };
    // WAV files with one or two channels are expected as plain WAV, those with more as WAVEX. The
    // 24-bit mono files have 30003 data bytes, an odd count like that of the 8-bit ones.
    const Case cases[] = {
        {"u8.wav", 1, 8, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false},
        {"s16.wav", 2, 16, SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
        {"s24.wav", 1, 24, SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
        {"f32.wav", 2, 32, SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
        {"s16x6.wav", 6, 16, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, false},
        {"s24x3.wav", 3, 24, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, true},
        {"f32x4.wav", 4, 32, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, false},
        {"s8.aif", 1, 8, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, false},
        {"s16.aif", 2, 16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
        {"s24.aif", 1, 24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, false},
        {"f32.aif", 2, 32, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
        {"s16x16.aif", 16, 16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto signal = testSignal(c.channels, kFrames);
        AudioFilePtr file(ZuAudioFile::create(path(c.name), nullptr));
        file->setChannels(c.channels);
        file->setBitsPerSample(c.bits);
        file->setSampleRate(kRate);
        if (c.extraChunk) {
            // Three bytes of content make an odd chunk, so whatever follows it is found only if
            // the pad byte is written. The chunk is added before createFile.
            ASSERT_TRUE(file->addChunk(0x20207a78, "odd", 3, false)); // "xz  "
        }
        ASSERT_TRUE(file->createFile(path(c.name), true, false));
        // writeFrames takes pointers it could write through; the copy keeps signal unchanged for
        // the comparison below.
        auto copy = signal;
        auto channelPointers = pointers(copy);
        ASSERT_TRUE(file->writeFrames(channelPointers.data(), 0, kFrames));
        // The file is closed before libsndfile opens it, so that nothing is still waiting to be
        // written.
        file->close();

        SF_INFO info = SF_INFO();
        SndPtr snd(sf_open(QFile::encodeName(path(c.name)).constData(), SFM_READ, &info));
        ASSERT_TRUE(snd) << sf_strerror(nullptr);
        EXPECT_EQ(info.samplerate, kRate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames, kFrames);
        // The mask leaves out the byte order bits, which the table does not state.
        EXPECT_EQ(info.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format);
        const size_t count = size_t(kFrames * c.channels);
        if (c.bits == 32) {
            std::vector<float> floats(count);
            ASSERT_EQ(sf_readf_float(snd.get(), floats.data(), kFrames), kFrames);
            for (size_t i = 0; i < count; ++i) {
                // Turns an interleaved index back into channel and frame: with two channels, i = 7
                // is channel 1, frame 3.
                const float x = signal[i % size_t(c.channels)][i / size_t(c.channels)];
                // Float files hold the signal limited to -1..1, so samples beyond full scale are
                // expected at the limit.
                ASSERT_EQ(floats[i], std::max(-1.0f, std::min(1.0f, x))) << "sample " << i;
            }
        } else {
            std::vector<int> ints(count);
            ASSERT_EQ(sf_readf_int(snd.get(), ints.data(), kFrames), kFrames);
            for (size_t i = 0; i < count; ++i) {
                const float x = signal[i % size_t(c.channels)][i / size_t(c.channels)];
                ASSERT_EQ(ints[i], storedInt(c.bits, x)) << "sample " << i;
            }
        }
    }
}

// Writes generated samples with libsndfile and reads them with this code, comparing first with the
// values written and then with libsndfile's own reading of the file.
TEST_F(InteropTest, ThisCodeReadsTheSamplesLibsndfileWrites)
{
    struct Case
    {
        const char* name;
        int format;
        int channels;
        int bits;
        bool strings; // adds text chunks of odd length
    };
    const Case cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8, true},
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 16, true},
        {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 24, false},
        {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 32, false},
        {"f32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 32, true},
        {"x16.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 3, 16, false},
        {"x24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 24, true},
        {"xf32.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 4, 32, false},
        {"s8.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, 8, true},
        {"s16.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 16, true},
        {"s24.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 24, false},
        {"s32.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 2, 32, false},
        {"sowt.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, 16, true},
        {"42n1.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_LITTLE, 1, 24, false},
        {"23ni.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_32 | SF_ENDIAN_LITTLE, 2, 32, true},
        {"fl32.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width alone does not tell the two apart, since 32 bits are used for integers and for
        // floats.
        const bool floatFile = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
        const size_t count = size_t(kFrames * c.channels);
        // Integers of the full range of the width, its ends included, at the
        // top of a 32-bit word; floats within full scale.
        std::vector<int> ints(count);
        std::vector<float> floats(count);
        quint32 x = 12345u;
        for (size_t i = 0; i < count; ++i) {
            // Unsigned arithmetic wraps at 32 bits, and the fixed start gives the same samples on
            // every run, so a failure can be repeated.
            x = x * 1664525u + 1013904223u;
            const qint64 top = qint64(1) << (c.bits - 1);
            // For 8 bits top is 128, and x % 256 - 128 lies in -128..127. For 32 bits 2 * top is
            // 4294967296, which would become 0 as a quint32 and divide by zero; the limit of
            // 4294967295 prevents that, and the range then ends one below the largest value.
            qint64 v = qint64(x % quint32(std::min<qint64>(2 * top, 0xFFFFFFFFLL))) - top;
            // The first two samples are the exact ends of the range, which the generated ones
            // might miss.
            if (i < 2)
                v = i == 0 ? -top : top - 1;
            ints[i] = int(v * (qint64(1) << (32 - c.bits)));
            floats[i] = float(double(v) / double(top));
        }
        SF_INFO info = SF_INFO();
        info.samplerate = kRate;
        info.channels = c.channels;
        info.format = c.format;
        {
            // The block ends the writer's life: the file is closed, and its header complete,
            // before either reader opens it.
            SndPtr snd(sf_open(QFile::encodeName(path(c.name)).constData(), SFM_WRITE, &info));
            ASSERT_TRUE(snd) << sf_strerror(nullptr);
            if (c.strings) {
                sf_set_string(snd.get(), SF_STR_TITLE, "odd");
                sf_set_string(snd.get(), SF_STR_ARTIST, "Orvanta tests");
            }
            if (floatFile) {
                ASSERT_EQ(sf_writef_float(snd.get(), floats.data(), kFrames), kFrames);
            } else {
                ASSERT_EQ(sf_writef_int(snd.get(), ints.data(), kFrames), kFrames);
            }
        }
        int channels = 0;
        qint64 frames = 0;
        const std::vector<float> ours = readOurs(path(c.name), channels, frames);
        // A failed read leaves 0 channels and an empty vector, so this check has to stop the test
        // before the loop indexes ours.
        ASSERT_EQ(channels, c.channels);
        // Runs over the samples written, not over those read, since the file may show one frame
        // more than was written.
        for (size_t i = 0; i < count; ++i) {
            const float expected = floatFile ? floats[i] : float(double(ints[i]) / 2147483648.0);
            ASSERT_EQ(ours[i], expected) << "sample " << i;
        }
        // libsndfile counts the pad byte after odd 8-bit AIFF data as a
        // frame: the frame counts agree with its own reading.
        const std::vector<float> theirs = readTheirs(path(c.name), info);
        ASSERT_EQ(frames, info.frames);
        EXPECT_EQ(ours, theirs);
    }
}

// Has sox make a sine in each format and expects both readers to give the same floats. The samples
// are not computed here; libsndfile's reading is the reference.
TEST_F(InteropTest, ThisCodeReadsSoxFilesAsLibsndfileDoes)
{
    struct Case
    {
        const char* name;
        QStringList format; // sox's output options
    };
    // The "s" makes sox take the length as a count of samples, 10001, and not as seconds.
    const QString frames = QStringLiteral("%1s").arg(kFrames);
    const Case cases[] = {
        {"u8.wav", {"-c", "1", "-b", "8"}},
        {"s16.wav", {"-c", "2", "-b", "16"}},
        {"s24.wav", {"-c", "2", "-b", "24"}},
        {"s32.wav", {"-c", "2", "-b", "32"}},
        {"f32.wav", {"-c", "1", "-b", "32", "-e", "floating-point"}},
        {"x24.wav", {"-c", "3", "-b", "24"}},
        {"s8.aif", {"-c", "1", "-b", "8", "--comment", "odd", "-t", "aiff"}},
        {"s16.aif", {"-c", "2", "-b", "16", "-t", "aiff"}},
        {"s24.aif", {"-c", "1", "-b", "24", "--comment", "an odd comment", "-t", "aiff"}},
        {"c16.aif", {"-c", "2", "-b", "16", "-t", "aifc"}},
        {"cf32.aif", {"-c", "2", "-b", "32", "-e", "floating-point", "-t", "aifc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The input rate too: synth counts its samples at that rate.
        const QString rate = QString::number(kRate);
        // Options apply to the file name after them: the first rate belongs to the null input -n,
        // the second, with the case's format, to the output. -R makes sox's dither the same on
        // every run.
        QStringList arguments = {"-R", "-r", rate, "-n", "-r", rate};
        // The gain lowers the sine by 1 dB, which leaves room below full scale for the dither.
        arguments << c.format << path(c.name) << "synth" << frames << "sine" << "440" << "gain" << "-1";
        QProcess sox;
        sox.start(QStringLiteral(ORVANTA_SOX), arguments);
        // Also false when sox could not be started, so the exit code is read only for a run that
        // ended; the limit is one minute.
        ASSERT_TRUE(sox.waitForFinished(60000));
        ASSERT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().constData();

        SF_INFO info;
        const std::vector<float> theirs = readTheirs(path(c.name), info);
        // Shows that sox wrote the length asked for, and catches a file that libsndfile could not
        // open, whose info was cleared to 0 frames.
        ASSERT_EQ(info.frames, kFrames);
        int channels = 0;
        qint64 ourFrames = 0;
        const std::vector<float> ours = readOurs(path(c.name), channels, ourFrames);
        ASSERT_EQ(channels, info.channels);
        ASSERT_EQ(ourFrames, info.frames);
        // Either reader returns an empty vector on failure, so equal sizes are needed before the
        // loop indexes both.
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], theirs[i]) << "sample " << i;
    }
}

} // namespace
