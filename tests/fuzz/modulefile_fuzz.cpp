// Module files looked at before loading: any bytes are judged whole or not
// without a crash, a refusal always says why, and the verdict is the same
// when no reason is asked for. The file lies in memory.
#include "fuzzsetup.h"

#include "platform/zumodulefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* s_folder = nullptr;

} // namespace

extern "C" void orvantaFuzzSetUp()
{
    s_folder = new QTemporaryDir(fuzzScratchTemplate());
    std::atexit([] {
        delete s_folder;
        s_folder = nullptr;
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = s_folder->filePath(QStringLiteral("module.so"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    const qint64 length = qint64(size);
    if (file.write(reinterpret_cast<const char*>(data), length) != length)
        return 0;
    file.close();
    QString reason;
    const bool whole = ZuModuleFile::isWhole(path, &reason);
    if (!whole && reason.isEmpty())
        std::abort();
    // The verdict does not depend on whether the caller asks why.
    if (ZuModuleFile::isWhole(path) != whole)
        std::abort();
    return 0;
}
