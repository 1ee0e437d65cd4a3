// Replays fuzz inputs without libFuzzer: every file below the folders (or
// the files) named on the command line goes once through the target. Seeds
// of binary formats are kept as text: a file named *.hex holds hexadecimal
// byte pairs, with "#" starting a comment to the end of its line.
// With "--decode-to <folder>" first, the inputs are written there as raw
// files instead, a seed corpus for the libFuzzer executable; the target's
// set-up does not run then.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "fuzzsetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

QByteArray decodeHexSeed(const QByteArray& text)
{
    QByteArray digits;
    for (const QByteArray& line : text.split('\n')) {
        const int comment = line.indexOf('#');
        for (const char c : comment < 0 ? line : line.left(comment)) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits.append(c);
        }
    }
    return QByteArray::fromHex(digits);
}

int replayFile(const QString& path, const QString& decodeTo)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    QByteArray bytes = file.readAll();
    if (path.endsWith(QLatin1String(".hex")))
        bytes = decodeHexSeed(bytes);
    if (!decodeTo.isEmpty()) {
        QFile raw(decodeTo + QLatin1Char('/') + QFileInfo(path).completeBaseName());
        if (!raw.open(QIODevice::WriteOnly) || raw.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(raw.fileName()));
            return 1;
        }
        return 0;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int inputs = 0;
    int failures = 0;
    int first = 1;
    QString decodeTo;
    if (argc > 2 && QByteArray(argv[1]) == "--decode-to") {
        decodeTo = QFile::decodeName(argv[2]);
        QDir().mkpath(decodeTo);
        first = 3;
    }
    // Decoding runs no input through the target, so it sets nothing up (a
    // target's set-up may make an application object that lives until the
    // end).
    if (decodeTo.isEmpty() && orvantaFuzzSetUp)
        orvantaFuzzSetUp();
    for (int i = first; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (arg.startsWith(QLatin1Char('-')))
            continue; // libFuzzer options
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                failures += replayFile(it.next(), decodeTo);
                ++inputs;
            }
        } else {
            failures += replayFile(arg, decodeTo);
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
