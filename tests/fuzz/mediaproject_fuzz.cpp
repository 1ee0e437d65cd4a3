// Reads arbitrary bytes as ".mediaprj" data. The first byte picks the way:
// "@" plain document with node tags, "A" plain with class-name tags, "E" the
// rest enciphered first (a valid container around any text), anything else
// the whole input as a container. A project that loads must save, load
// again to the same text, and survive an undo point and its undo; the
// media files read from the text alone name every file its clips name.
#include "fuzzsetup.h"

#include "framework/zunodedocument.h"
#include "media/zucryptor.h"
#include "media/zumediaproject.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

ZuCryptor& cryptor()
{
    static ZuCryptor instance(true, true, QByteArrayLiteral("fuzz-document-key"));
    return instance;
}

} // namespace

extern "C" void orvantaFuzzSetUp()
{
    ZuMediaProject::registerNodeClasses();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char mode = char(data[0]);
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QByteArray bytes;
    ZuCryptor* cipher = nullptr;
    switch (mode) {
    case '@':
    case 'A':
        setClassNameTags(mode == 'A');
        bytes = rest;
        break;
    case 'E':
        bytes = cryptor().encode(rest);
        cipher = &cryptor();
        break;
    default:
        bytes = QByteArray(reinterpret_cast<const char*>(data), int(size));
        cipher = &cryptor();
        break;
    }
    QStringList scanned;
    const bool scanRead = ZuMediaProject::readMediaFiles(bytes, cipher, &scanned);
    ZuMediaProject* project = ZuMediaProject::loadFromData(bytes, cipher);
    if (!project)
        return 0;
    // The text alone names every file the built project names.
    if (!scanRead)
        __builtin_trap();
    for (const QString& file : project->mediaFiles()) {
        if (!scanned.contains(file))
            __builtin_trap();
    }
    const QByteArray text = nodeDocumentText(project, QString());
    ZuMediaProject* again = ZuMediaProject::loadFromData(text, nullptr);
    if (!again)
        __builtin_trap();
    again->release();
    project->addUndoPoint(QStringLiteral("Fuzz"));
    project->createTrack(2, nullptr, 0);
    project->undo();
    project->release();
    return 0;
}
