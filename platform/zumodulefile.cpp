/*
 * Decides from the ELF header and the program header table alone whether a file is long enough for
 * what it declares; segment contents are not read. The checks build on each other: identification
 * first, then the table's shape and position, then each segment's range. The first one that fails
 * ends the check with its reason.
 */
#include "platform/zumodulefile.h"

#include <QCoreApplication>
#include <QFile>

#include <elf.h>

#include <cstring>
#include <type_traits>

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif
constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;

QString moduleText(const char* text)
{
    return QCoreApplication::translate("ZuModuleFile", text);
}

// Whether offset + length bytes lie within size, without overflow.
bool within(quint64 offset, quint64 length, quint64 size)
{
    // The subtraction cannot wrap once offset <= size holds. With offset 90, length 20 and size
    // 100, 20 exceeds the 10 bytes left and the range is refused.
    return offset <= size && length <= size - offset;
}

// Answers false in every case, so a caller can set the reason and return in one statement.
bool refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool ZuModuleFile::isWhole(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(reason, file.errorString());
    const quint64 size = quint64(file.size());
    Header header{};
    // A file shorter than the header, an empty one included, fails here as well.
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return refuse(reason, moduleText("it is no ELF object"));
    // The identification consists of single bytes and reads the same in either byte order. The
    // wider fields below mean something only after this test.
    if (header.e_ident[EI_CLASS] != kNativeClass || header.e_ident[EI_DATA] != kNativeData)
        return refuse(reason, moduleText("it is an ELF object of another machine"));
    // The loop reads entries back to back, so the entry size must match the structure exactly.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0)
        return refuse(reason, moduleText("its program headers are malformed"));
    const quint64 tableBytes = quint64(header.e_phnum) * sizeof(ProgramHeader);
    if (!within(header.e_phoff, tableBytes, size))
        return refuse(reason, moduleText("the file ends before its program headers"));
    if (!file.seek(qint64(header.e_phoff)))
        return refuse(reason, file.errorString());
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return refuse(reason, moduleText("the file ends before its program headers"));
        // A segment without file bytes, such as one of zeroed data only, takes nothing from the
        // file, so its offset does not matter.
        if (segment.p_filesz > 0 && !within(segment.p_offset, segment.p_filesz, size))
            return refuse(reason, moduleText("the file ends before its segment %1: it is incomplete").arg(i));
    }
    return true;
}
