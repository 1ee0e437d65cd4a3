// Decodes arbitrary bytes as a container in every way the system reads one:
// project documents (compressed and enciphered), request-table entries
// (enciphered only) and compressed data.
#include "media/zucryptor.h"

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

ZuCryptor& cryptor()
{
    // Keep the key setting away from the real user's settings.
    static std::unique_ptr<QTemporaryDir> settingsDir = [] {
        auto dir = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->path());
        return dir;
    }();
    static ZuCryptor instance(true, true);
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    ZuCryptor& c = cryptor();
    const QByteArray document = c.decode(bytes);
    const QByteArray entry = c.decode(bytes, false, true);
    const QByteArray inflated = c.decode(bytes, true, false);
    // Anything that decodes must survive the trip back.
    if (!document.isEmpty() && c.decode(c.encode(document)) != document)
        __builtin_trap();
    if (entry.size() != bytes.size())
        __builtin_trap();
    if (!inflated.isEmpty() && c.decode(c.encode(inflated, true, false), true, false) != inflated)
        __builtin_trap();
    return 0;
}
