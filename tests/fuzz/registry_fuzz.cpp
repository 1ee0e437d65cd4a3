// Registry files: any bytes read, merged and walked without a crash. Each
// input goes through one file in memory.
#include "fuzzsetup.h"
#include "platform/zuregistry.h"
#include "platform/zuregistrykey.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QString inputFile()
{
    static const QTemporaryDir folder(fuzzScratchTemplate());
    return folder.filePath(QStringLiteral("registry.ini"));
}

void walk(const ZuRegistryKey& key, int depth)
{
    constexpr int kMaxDepth = 64;
    QString name;
    QString data;
    key.queryValue(QString(), &data);
    for (int i = 0; depth < kMaxDepth && key.subKeyAt(i, &name); ++i) {
        key.queryValue(name, &data);
        walk(key.open(name), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = inputFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The same file twice exercises the merge.
    const auto registry = std::make_shared<const ZuRegistry>(QStringList {path, path});
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"})
        walk(ZuRegistryKey::root(registry, QString::fromLatin1(root)), 0);
    return 0;
}
