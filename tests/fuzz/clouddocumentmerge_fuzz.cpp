// The local cloud service's merge of an uploaded project document with the
// stored one. The input is the upload, and after a line "--stored--" the
// stored document (none without the line); a stored document that cannot be
// read is salvaged. What comes out of a merge is a project document every
// client reads whole, which merges with itself again.
#include "clouddocumentmerge.h"

#include <QByteArray>
#include <QString>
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
    CloudDocumentMerge::Write write;
    write.project = {12, 7, QStringLiteral("alice"), QStringLiteral("song")};
    write.writer = QStringLiteral("bob");
    write.people = {{QStringLiteral("alice"), 7}, {QStringLiteral("bob"), 8}, {QStringLiteral("carol"), 9}};
    write.today = QDate(2025, 7, 9);
    QByteArray merged;
    if (!CloudDocumentMerge::merge(upload, split < 0 ? nullptr : &stored, write, &merged))
        return 0;
    if (!CloudDocumentMerge::isProjectDocument(merged))
        __builtin_trap();
    QByteArray again;
    if (!CloudDocumentMerge::merge(merged, &merged, write, &again) || !CloudDocumentMerge::isProjectDocument(again))
        __builtin_trap();
    return 0;
}
