// Registry files: any bytes read, merged and walked without a crash.
#include "platform/zuregistry.h"
#include "platform/zuregistrykey.h"

#include <QTemporaryFile>
#include <cstdint>

namespace {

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
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    // The same file twice exercises the merge.
    const auto registry = std::make_shared<const ZuRegistry>(QStringList {file.fileName(), file.fileName()});
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"})
        walk(ZuRegistryKey::root(registry, QString::fromLatin1(root)), 0);
    return 0;
}
