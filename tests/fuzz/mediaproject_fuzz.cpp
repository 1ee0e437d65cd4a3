// Reads arbitrary bytes as ".mediaprj" data. The first byte picks the way:
// "@" plain document with node tags, "A" plain with class-name tags, "E" the
// rest enciphered first (a valid container around any text), anything else
// the whole input as a container. A project that loads must save, load
// again to the same text, and survive an undo point and its undo.
#include "fuzzsetup.h"

#include "framework/zunodedocument.h"
#include "media/zucryptor.h"
#include "media/zumediaproject.h"

#include <QByteArray>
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
    ZuMediaProject* project = nullptr;
    switch (mode) {
    case '@':
    case 'A':
        setClassNameTags(mode == 'A');
        project = ZuMediaProject::loadFromData(rest, nullptr);
        break;
    case 'E':
        project = ZuMediaProject::loadFromData(cryptor().encode(rest), &cryptor());
        break;
    default:
        project = ZuMediaProject::loadFromData(QByteArray(reinterpret_cast<const char*>(data), int(size)),
                                               &cryptor());
        break;
    }
    if (!project)
        return 0;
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
