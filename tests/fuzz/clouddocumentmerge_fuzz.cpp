// The local cloud service's merge of an uploaded project document with the
// stored one. The input is the upload, and after a line "--stored--" the
// stored document (none without the line); a stored document that cannot be
// read is salvaged. What comes out of a merge is a project document again,
// which merges with itself.
#include "clouddocumentmerge.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

const QByteArray kSeparator("\n--stored--\n");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const int split = bytes.indexOf(kSeparator);
    const QByteArray upload = split < 0 ? bytes : bytes.left(split);
    const QByteArray stored = split < 0 ? QByteArray() : bytes.mid(split + kSeparator.size());
    const QString user = QStringLiteral("bob");
    const QStringList members{QStringLiteral("alice"), user, QStringLiteral("carol")};
    QByteArray merged;
    if (!CloudDocumentMerge::merge(upload, split < 0 ? nullptr : &stored, user, members, &merged))
        return 0;
    QByteArray again;
    if (!CloudDocumentMerge::merge(merged, &merged, user, members, &again))
        __builtin_trap();
    return 0;
}
