// Writes seeds of the modulefile target from a module the build made: the
// module whole, and copies cut or altered where each check of the reader
// looks. Binary seeds are made by the build, never kept in git.
//
//   fuzz_modulefile_seeds <module> <folder>
//
// The copies are named after the module's file ("gain.mox3" gives
// "gain-whole", "gain-cut-in-header", ...).
#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;
using Offset = decltype(ProgramHeader::p_offset);
using Size = decltype(ProgramHeader::p_filesz);
using Bytes = std::vector<char>;

// On a 64-bit build this is the 32-bit class, and the other way round, so the altered header never
// matches the program that made the seed.
constexpr unsigned char kOtherClass = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
// Eight short of the largest offset: adding a size of 9 or more wraps round to a small number,
// which a bounds check by plain addition would let pass.
constexpr Offset kFarOffset = std::numeric_limits<Offset>::max() - 8;
constexpr decltype(Header::e_phnum) kManyHeaders = 0xFFFF;

// Copies instead of casting, since nothing aligns the buffer for T at that offset. The caller must
// know that offset plus sizeof(T) lies within the bytes.
template <typename T>
T readAt(const Bytes& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <typename T>
void writeAt(Bytes& bytes, std::size_t offset, const T& value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// An empty file still counts as read; main refuses it by its size.
bool readFile(const std::string& path, Bytes* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes, so a write that fails only then still shows in the state tested next.
    out.close();
    return bool(out);
}

// "out/gain.mox3" gives "gain". Without a slash, npos + 1 wraps to 0 and the whole path is the
// name; the cut is at the first dot, so "a.b.so" gives "a".
std::string baseName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <module> <folder>\n", argv[0]);
        return 2;
    }
    const std::string module = argv[1];
    Bytes bytes;
    if (!readFile(module, &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", module.c_str());
        return 1;
    }
    if (bytes.size() < sizeof(Header) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) {
        std::fprintf(stderr, "%s is no ELF object\n", module.c_str());
        return 1;
    }
    const Header header = readAt<Header>(bytes, 0);
    const std::size_t tableEnd = std::size_t(header.e_phoff) + std::size_t(header.e_phnum) * sizeof(ProgramHeader);
    // The loop below steps by sizeof(ProgramHeader), so the entry size must be exactly that and
    // the table must end within the bytes.
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 || tableEnd > bytes.size()) {
        std::fprintf(stderr, "%s has no program headers of this machine\n", module.c_str());
        return 1;
    }

    // Where each loadable segment's program header lies, and where the file
    // part of the segments ends (the section headers after it are never
    // loaded).
    std::vector<std::size_t> loads;
    std::size_t segmentsEnd = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        const std::size_t at = std::size_t(header.e_phoff) + std::size_t(i) * sizeof(ProgramHeader);
        const ProgramHeader segment = readAt<ProgramHeader>(bytes, at);
        if (segment.p_type == PT_LOAD)
            loads.push_back(at);
        // Counts segments of every type, not just loadable ones; one without file bytes is passed
        // over because its offset says nothing about the file.
        if (segment.p_filesz > 0)
            segmentsEnd = std::max(segmentsEnd, std::size_t(segment.p_offset + segment.p_filesz));
    }
    if (loads.empty() || segmentsEnd > bytes.size()) {
        std::fprintf(stderr, "%s is not a whole module\n", module.c_str());
        return 1;
    }
    const std::size_t lastLoad = loads.back();
    const ProgramHeader last = readAt<ProgramHeader>(bytes, lastLoad);

    struct Seed
    {
        std::string name;
        Bytes bytes;
    };
    std::vector<Seed> seeds;
    const auto cut = [&](const std::string& name, std::size_t size) {
        seeds.push_back({name, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(size, bytes.size())))});
    };
    // Each edit gets a fresh copy, so a seed differs from the module in one respect only.
    const auto alter = [&](const std::string& name, const std::function<void(Bytes&)>& edit) {
        Bytes copy = bytes;
        edit(copy);
        seeds.push_back({name, copy});
    };
    const auto editHeader = [](const std::function<void(Header&)>& edit) {
        // Captures edit by value, because the returned lambda outlives the reference it was passed
        // by.
        return [edit](Bytes& copy) {
            Header h = readAt<Header>(copy, 0);
            edit(h);
            writeAt(copy, 0, h);
        };
    };
    const auto editLastSegment = [lastLoad](Offset offset, Size fileBytes) {
        return [=](Bytes& copy) {
            ProgramHeader segment = readAt<ProgramHeader>(copy, lastLoad);
            segment.p_offset = offset;
            segment.p_filesz = fileBytes;
            writeAt(copy, lastLoad, segment);
        };
    };

    seeds.push_back({"whole", bytes});
    cut("cut-in-header", sizeof(Header) / 2);
    // With 9 headers of 56 bytes at offset 64 this keeps 64 + 252 = 316 bytes, ending halfway
    // through the fifth header.
    cut("cut-in-program-headers", std::size_t(header.e_phoff) + sizeof(ProgramHeader) * header.e_phnum / 2);
    for (std::size_t k = 0; k < loads.size(); ++k) {
        const ProgramHeader segment = readAt<ProgramHeader>(bytes, loads[k]);
        // One byte short of the segment's end. The number is the place among loadable segments, so
        // a segment without file bytes leaves a gap in the names.
        if (segment.p_filesz > 0)
            cut("cut-in-segment-" + std::to_string(k), std::size_t(segment.p_offset + segment.p_filesz) - 1);
    }
    cut("cut-after-segments", segmentsEnd);
    alter("other-class", editHeader([](Header& h) { h.e_ident[EI_CLASS] = kOtherClass; }));
    alter("other-byte-order", editHeader([](Header& h) {
              h.e_ident[EI_DATA] = h.e_ident[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
          }));
    alter("other-program-header-size", editHeader([](Header& h) { h.e_phentsize = sizeof(ProgramHeader) - 1; }));
    alter("no-program-headers", editHeader([](Header& h) { h.e_phnum = 0; }));
    alter("many-program-headers", editHeader([](Header& h) { h.e_phnum = kManyHeaders; }));
    alter("far-program-headers", editHeader([](Header& h) { h.e_phoff = kFarOffset; }));
    alter("far-segment", editLastSegment(kFarOffset, last.p_filesz));
    // The true offset with the largest size: from offset 0x1000 the sum wraps to 0xFFF, which
    // looks like an end inside the file.
    alter("long-segment", editLastSegment(last.p_offset, std::numeric_limits<Size>::max()));
    // The same far offset as above, but with no file bytes to fetch from it.
    alter("empty-far-segment", editLastSegment(kFarOffset, 0));

    // The folder must already exist, as opening a stream creates none.
    const std::string prefix = std::string(argv[2]) + '/' + baseName(module) + '-';
    for (const Seed& seed : seeds) {
        // Stops at the first failure; seeds written before it stay in the folder.
        if (!writeFile(prefix + seed.name, seed.bytes)) {
            std::fprintf(stderr, "cannot write %s%s\n", prefix.c_str(), seed.name.c_str());
            return 1;
        }
    }
    return 0;
}
