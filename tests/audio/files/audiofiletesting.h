#pragma once

#include "audio/files/zuaudiofile.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <vector>

// Fixtures of the audio file tests: a temporary folder, byte images of WAV
// and AIFF files and test signals.
namespace orvanta::test {

// A test with a temporary folder of its own.
class TemporaryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Releases an audio file object at the end of a scope.
struct AudioFileReleaser
{
    void operator()(ZuAudioFile* file) const
    {
        if (file)
            file->release();
    }
};
using AudioFilePtr = std::unique_ptr<ZuAudioFile, AudioFileReleaser>;

QByteArray le16(quint32 value);
QByteArray le32(quint32 value);
QByteArray be16(quint32 value);
QByteArray be32(quint32 value);
// A run of bytes given as numbers.
QByteArray bytes(std::initializer_list<int> values);

// A chunk: id, size in the given byte order, body and, when asked, the pad
// byte after an odd body. The size may be given to lie about the body.
QByteArray chunk(const char* id, const QByteArray& body, bool bigEndian, bool pad = true, qint64 size = -1);

// A "fmt " body: tag, channels, rate, byte rate and block align from the
// frame size, bits.
QByteArray waveFormat(int tag, int channels, quint32 rate, int bits);
// An extensible "fmt " body with the sub-format of the given tag.
QByteArray waveExtensibleFormat(int subFormat, int channels, quint32 rate, int bits);
// "RIFF", its size over the chunks, "WAVE" and the chunks.
QByteArray riffWave(const QByteArray& chunks);

// The sample rate as an 80-bit extended number: integer rates only.
QByteArray extendedRate(quint32 rate);
// A "COMM" body; with a compression type it is the AIFF-C form.
QByteArray aiffCommon(int channels, quint32 frames, int bits, quint32 rate, const char* compression = nullptr);
// "FORM", its size over the chunks, the form type and the chunks.
QByteArray aiffForm(const char* formType, const QByteArray& chunks);
// An "SSND" body: offset and block size 0, then the data.
QByteArray aiffSound(const QByteArray& data);

// A file image and what the reader answers for it.
struct HeaderCase
{
    const char* name;
    QByteArray file;
    bool valid;
    int channels = 0;
    int bits = 0;
    bool floatSamples = false;
    bool bigEndian = false;
    qint64 frames = 0;
    qint64 dataOffset = 0;
    double rate = 44100.0;
};
// Loads the case's file (written to the file object's path) and checks the
// answers; a valid file's frames are read into buffers of exactly the size
// asked, a few frames past the data included.
void expectHeader(ZuAudioFile& file, const HeaderCase& c);

// Writes the bytes to a file; false on failure.
bool writeBytes(const QString& path, const QByteArray& data);
QByteArray readBytes(const QString& path);

// Planar test signal: channel c, frame i; values cover both signs, zero and
// values beyond full scale.
std::vector<std::vector<float>> testSignal(int channels, int frames, float amplitude = 1.2f);
// Channel pointers of planar buffers.
std::vector<float*> pointers(std::vector<std::vector<float>>& planar);

// Writes planar samples as a WAV file (32 bits: float) through the writer;
// false on failure.
bool writeWave(const QString& path, std::vector<std::vector<float>> planar, double rate, int bits);

} // namespace orvanta::test
