// Module files looked at before they are loaded: whole ELF objects of this
// machine pass; cut, foreign or malformed ones are refused with a reason,
// whatever their header claims.
#include "platform/zumodulefile.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <elf.h>

#include <cstring>
#include <limits>
#include <type_traits>

namespace {

using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;
using Offset = decltype(ProgramHeader::p_offset);
// The class and byte order follow the machine the test is built for, and the other two constants
// are their opposites, so the foreign cases are foreign on any build.
constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOtherClass = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
constexpr unsigned char kNativeData = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
constexpr unsigned char kOtherData = kNativeData == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
// So close to the top that adding a size overflows: with 64 bytes the end comes out as 55, which
// would seem to lie well inside the file. A check that only compares offset plus size would be
// fooled.
constexpr Offset kFarOffset = std::numeric_limits<Offset>::max() - 8;
// The file part of the one segment, and the bytes the file holds after
// the program headers.
constexpr Offset kSegmentBytes = 256;

// An object of one program header and one segment, changed by edit.
template <typename Edit>
QByteArray objectBytes(Edit edit)
{
    // Zeroed first, so every field not set below is 0 and the objects are the same on each run.
    Header header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = kNativeClass;
    header.e_ident[EI_DATA] = kNativeData;
    header.e_phoff = sizeof(Header);
    header.e_phentsize = sizeof(ProgramHeader);
    header.e_phnum = 1;
    ProgramHeader segment{};
    segment.p_type = PT_LOAD;
    segment.p_offset = sizeof(Header) + sizeof(ProgramHeader);
    segment.p_filesz = kSegmentBytes;
    // Kept apart from p_filesz, so an edit can make the segment claim more than the file holds.
    QByteArray tail(int(kSegmentBytes), '\0');
    // Called after all fields are filled and before they are turned into bytes, so whatever the
    // edit changes is what ends up in the file.
    edit(header, segment, tail);
    return QByteArray(reinterpret_cast<const char*>(&header), sizeof header)
           + QByteArray(reinterpret_cast<const char*>(&segment), sizeof segment) + tail;
}

} // namespace

TEST(ModuleFile, WholeObjectsPassAndCutOrForeignOnesSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto same = [](Header&, ProgramHeader&, QByteArray&) {};
    const QByteArray whole = objectBytes(same);
    // The three cuts each stop one byte short of a boundary. On a 64-bit machine the whole object
    // has 64 + 56 + 256 = 376 bytes, and the cuts leave 63, 119 and 375.
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"whole", whole, true},
        {"a segment without file bytes far out",
         objectBytes([](Header&, ProgramHeader& s, QByteArray&) {
             // A segment that takes no bytes from the file cannot reach past its end, so its
             // offset must not be held against it. The same offset with 64 bytes is refused
             // further down.
             s.p_offset = kFarOffset;
             s.p_filesz = 0;
         }),
         true},
        {"empty", QByteArray(), false},
        {"no ELF object", QByteArray("#!/bin/sh\n").leftJustified(int(whole.size()), ' '), false},
        {"cut inside the header", whole.left(int(sizeof(Header)) - 1), false},
        {"cut inside the program headers", whole.left(int(sizeof(Header) + sizeof(ProgramHeader)) - 1), false},
        {"cut inside the segment", whole.chopped(1), false},
        {"another class",
         objectBytes([](Header& h, ProgramHeader&, QByteArray&) { h.e_ident[EI_CLASS] = kOtherClass; }), false},
        {"another byte order",
         objectBytes([](Header& h, ProgramHeader&, QByteArray&) { h.e_ident[EI_DATA] = kOtherData; }), false},
        {"program headers of another size",
         objectBytes([](Header& h, ProgramHeader&, QByteArray&) { h.e_phentsize = sizeof(ProgramHeader) - 1; }),
         false},
        {"no program headers", objectBytes([](Header& h, ProgramHeader&, QByteArray&) { h.e_phnum = 0; }), false},
        {"program headers far out", objectBytes([](Header& h, ProgramHeader&, QByteArray&) { h.e_phoff = kFarOffset; }),
         false},
        {"more program headers than the file holds",
         objectBytes([](Header& h, ProgramHeader&, QByteArray&) { h.e_phnum = 0xFFFF; }), false},
        {"a segment that wraps around",
         objectBytes([](Header&, ProgramHeader& s, QByteArray&) {
             s.p_offset = kFarOffset;
             s.p_filesz = 64;
         }),
         false},
        {"a segment longer than the file",
         objectBytes([](Header&, ProgramHeader& s, QByteArray&) { s.p_filesz = std::numeric_limits<Offset>::max(); }),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so the names have to differ and hold no slash.
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        // Closed before the check so that buffered bytes are on disk; otherwise a whole object
        // could look cut.
        file.close();
        // Something to recognise: success must leave the caller's text alone, while a refusal must
        // replace it with a reason or the emptiness check would prove nothing.
        QString reason = QStringLiteral("untouched");
        EXPECT_EQ(ZuModuleFile::isWhole(path, &reason), c.whole);
        if (c.whole)
            EXPECT_EQ(reason, QStringLiteral("untouched"));
        else
            EXPECT_FALSE(reason.isEmpty());
        // The reason is optional, and leaving it out must not change the verdict.
        EXPECT_EQ(ZuModuleFile::isWhole(path), c.whole);
    }

    // A real program, with its many segments.
    EXPECT_TRUE(ZuModuleFile::isWhole(QStringLiteral("/proc/self/exe")));

    // A file that cannot be opened.
    QString reason;
    // No case is named "none", so nothing in the folder has that name. A file that cannot be read
    // is refused with a reason like a malformed one.
    EXPECT_FALSE(ZuModuleFile::isWhole(dir.filePath(QStringLiteral("none")), &reason));
    EXPECT_FALSE(reason.isEmpty());
}
