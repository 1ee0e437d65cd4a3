// The framework file: typed values in both byte orders, raw bytes, and the
// copy with its progress reports and the source's state kept.
#include "audio/files/zufile.h"
#include "framework/zuapplication.h"

#include "audiofiletesting.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

using namespace orvanta::test;

namespace {

// Records the progress reports instead of posting them.
class RecordingApplication : public ZuApplication
{
public:
    // The copies below succeed although this answers false each time, so false lets a copy run on.
    bool progress(double fraction, const QString& text) override
    {
        // Kept in order of arrival, so that a test can check the block reports by index and the
        // closing one with back().
        reports.emplace_back(fraction, text);
        return false;
    }
    std::vector<std::pair<double, QString>> reports;
};

using FileTest = TemporaryFolderTest;

// Each row writes one value, compares the raw bytes on disk, then reads the value back with the
// same swap setting. The byte comparison is needed because a round trip alone would also pass if
// write and read shared the same wrong order.
TEST_F(FileTest, TypedValuesAreLittleEndianOrBigEndianWhileSwapping)
{
    // The type of v picks the overload of write and read, so each lambda tests one pair of
    // overloads. The reader starts from zero, and no row uses zero, so a read that returns true
    // without storing a value still fails.
    const auto int16Case = [](qint16 v) {
        return std::make_pair([v](ZuFile& f) { return f.write(v); },
                              [v](ZuFile& f) { qint16 r = 0; return f.read(r) && r == v; });
    };
    const auto uint16Case = [](quint16 v) {
        return std::make_pair([v](ZuFile& f) { return f.write(v); },
                              [v](ZuFile& f) { quint16 r = 0; return f.read(r) && r == v; });
    };
    const auto int32Case = [](qint32 v) {
        return std::make_pair([v](ZuFile& f) { return f.write(v); },
                              [v](ZuFile& f) { qint32 r = 0; return f.read(r) && r == v; });
    };
    const auto uint32Case = [](quint32 v) {
        return std::make_pair([v](ZuFile& f) { return f.write(v); },
                              [v](ZuFile& f) { quint32 r = 0; return f.read(r) && r == v; });
    };
    // Exact comparison is sound here because 1.0 and -2.5 have exact float representations and the
    // bytes come back unchanged.
    const auto floatCase = [](float v) {
        return std::make_pair([v](ZuFile& f) { return f.write(v); },
                              [v](ZuFile& f) { float r = 0; return f.read(r) && r == v; });
    };
    // A long goes out in four bytes and is read back as a qint32, so the expected value is given
    // separately: 0xffffffffL is stored as four 0xff bytes, which read back as -1.
    const auto longCase = [](long v, qint32 back) {
        return std::make_pair([v](ZuFile& f) { return f.write(v); },
                              [back](ZuFile& f) { qint32 r = 0; return f.read(r) && r == back; });
    };
    struct Row
    {
        const char* name;
        // The writer comes first and the reader second. std::function hides the different lambda
        // types, so that one table can hold every value type.
        std::pair<std::function<bool(ZuFile&)>, std::function<bool(ZuFile&)>> io;
        bool swap;
        QByteArray expected;
    };
    // The expected bytes follow from the bit patterns: -2 as a qint16 is 0xfffe, 1.0f is
    // 0x3f800000 and -2.5f is 0xc0200000. Unswapped rows list the lowest byte first, swapped rows
    // the highest first.
    const Row rows[] = {
        {"int16", int16Case(0x0102), false, bytes({0x02, 0x01})},
        {"int16 swapped", int16Case(0x0102), true, bytes({0x01, 0x02})},
        {"negative int16 swapped", int16Case(-2), true, bytes({0xff, 0xfe})},
        {"uint16", uint16Case(0xfffe), false, bytes({0xfe, 0xff})},
        {"int32", int32Case(0x01020304), false, bytes({4, 3, 2, 1})},
        {"int32 swapped", int32Case(0x01020304), true, bytes({1, 2, 3, 4})},
        {"uint32 swapped", uint32Case(0xfffefdfcu), true, bytes({0xff, 0xfe, 0xfd, 0xfc})},
        {"float", floatCase(1.0f), false, bytes({0, 0, 0x80, 0x3f})},
        {"float swapped", floatCase(-2.5f), true, bytes({0xc0, 0x20, 0, 0})},
        {"long as 4 bytes", longCase(0x01020304L, 0x01020304), false, bytes({4, 3, 2, 1})},
        {"negative long swapped", longCase(-1L, -1), true, bytes({0xff, 0xff, 0xff, 0xff})},
        {"unsigned long", longCase(0xffffffffL, -1), false, bytes({0xff, 0xff, 0xff, 0xff})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one file name. Opening with WriteOnly empties the file, so a two-byte row
        // leaves no trace in a later comparison.
        ZuFile file(path("typed.bin"), nullptr);
        file.setSwapBytes(row.swap);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(row.io.first(file));
        // Closing flushes the buffer; without it readBytes, which goes by the path, could miss the
        // bytes just written.
        file.close();
        EXPECT_EQ(readBytes(path("typed.bin")), row.expected);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(row.io.second(file));
        file.close();
    }
}

// Tries the first value past each end of what four bytes can hold: 4294967296 above the unsigned
// range and -2147483649 below the signed one. The sums need a long of more than 32 bits.
TEST_F(FileTest, ALongThatNeedsMoreThanFourBytesIsRefused)
{
    ZuFile file(path("long.bin"), nullptr);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(file.write(long(std::numeric_limits<quint32>::max()) + 1));
    EXPECT_FALSE(file.write(long(std::numeric_limits<qint32>::min()) - 1));
    file.close();
    // A refused value must leave no partial bytes behind, so the file stays empty.
    EXPECT_TRUE(readBytes(path("long.bin")).isEmpty());
}

// With three bytes in the file, a qint32 lacks one byte at position 0 and a quint16 lacks one at
// position 2. Swapping stays on throughout, so the raw read also proves that it affects typed
// values only.
TEST_F(FileTest, ShortReadsFailAndRawBytesAreNeverSwapped)
{
    ASSERT_TRUE(writeBytes(path("short.bin"), bytes({1, 2, 3})));
    ZuFile file(path("short.bin"), nullptr);
    file.setSwapBytes(true);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    qint32 wide = 0;
    EXPECT_FALSE(file.read(wide));
    // Each step seeks first, so nothing depends on where a failed read leaves the position.
    ASSERT_TRUE(file.seek(2));
    quint16 narrow = 0;
    EXPECT_FALSE(file.read(narrow));
    ASSERT_TRUE(file.seek(0));
    char raw[4] = {};
    // A raw read reports how many bytes it got, 3 of the 4 asked for, and then 0 at the end of the
    // file, where the typed reads report failure.
    EXPECT_EQ(file.read(raw, 4), 3);
    EXPECT_EQ(QByteArray(raw, 3), bytes({1, 2, 3}));
    EXPECT_EQ(file.read(raw, 4), 0);
}

// No file of this name is created, so the path has to come from the name and the current folder
// alone.
TEST_F(FileTest, AbsoluteFilePathOfARelativeName)
{
    ZuFile file(QStringLiteral("relative.bin"), nullptr);
    EXPECT_TRUE(QFileInfo(file.absoluteFilePath()).isAbsolute());
    EXPECT_TRUE(file.absoluteFilePath().endsWith(QLatin1String("/relative.bin")));
}

TEST_F(FileTest, CopyCopiesEveryByteInBlocksAndReportsProgress)
{
    struct Case
    {
        int size;
        // The reports expected before the closing one, one for each block of 65536 bytes begun:
        // 65537 bytes need 2, 200000 need 4, and an empty file has none.
        int blockReports;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {65536, 1}, {65537, 2}, {200000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray content(c.size, '\0');
        // The values step by 7 modulo 256, so a lost or doubled byte shifts everything after it
        // and the comparison notices.
        for (int i = 0; i < c.size; ++i)
            content[i] = char(i * 7);
        ASSERT_TRUE(writeBytes(path("source.bin"), content));
        // Must exist before the copy: the file isn't handed this object, yet its reports arrive
        // here. A new one for each case starts with an empty list.
        RecordingApplication application;
        ZuFile file(path("source.bin"), nullptr);
        // From the second case on the target already exists, so this also checks that a copy
        // replaces an existing file.
        EXPECT_TRUE(file.copy(path("target.bin")));
        EXPECT_EQ(readBytes(path("target.bin")), content);
        // The extra one is the closing report, which even an empty file gets. The assertion also
        // keeps the indexing and back() below within the list.
        ASSERT_EQ(int(application.reports.size()), c.blockReports + 1);
        for (int i = 0; i < c.blockReports; ++i)
            EXPECT_EQ(application.reports[size_t(i)].second, QStringLiteral("Copying to target.bin"));
        EXPECT_EQ(application.reports.back().first, 1.0);
        EXPECT_EQ(application.reports.back().second, QStringLiteral("Copying to target.bin ready."));
    }
}

// Runs the four open modes with a good and a failing target, eight rounds in all. Whatever the
// copy does to read the source, even one opened for writing only, it has to put the mode and
// position back on both outcomes.
TEST_F(FileTest, CopyKeepsTheSourcesOpenModeAndPositionAfterSuccessAndFailure)
{
    const QByteArray content = bytes({10, 11, 12, 13, 14, 15});
    // The folder is never created, so the target can't be opened.
    const QString missingFolderTarget = path("missing/target.bin");
    const QIODevice::OpenMode modes[] = {QIODevice::NotOpen, QIODevice::ReadOnly, QIODevice::WriteOnly,
                                         QIODevice::ReadWrite};
    for (const QIODevice::OpenMode mode : modes) {
        for (const bool targetFails : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << (targetFails ? " failing" : ""));
            // Written anew in each round, because the write-only rounds replace the content.
            ASSERT_TRUE(writeBytes(path("kept.bin"), content));
            ZuFile file(path("kept.bin"), nullptr);
            QByteArray expected = content;
            if (mode != QIODevice::NotOpen) {
                ASSERT_TRUE(file.open(mode));
                // ReadWrite contains the WriteOnly bit too, so the read bit tells them apart:
                // ReadWrite keeps the six bytes, WriteOnly starts empty and gets xyz.
                if (mode & QIODevice::WriteOnly) {
                    // Write-only opening empties the file; what is written is copied.
                    expected = mode & QIODevice::ReadOnly ? content : QByteArray("xyz");
                    if (!(mode & QIODevice::ReadOnly)) {
                        ASSERT_EQ(file.write("xyz", 3), 3);
                    }
                }
                // Position 2 is neither the start nor the end of the three or six bytes, so a copy
                // that rewinds or stops at the end is caught.
                ASSERT_TRUE(file.seek(2));
            }
            RecordingApplication application;
            const QString target = targetFails ? missingFolderTarget : path("copy.bin");
            EXPECT_EQ(file.copy(target), !targetFails);
            EXPECT_EQ(file.openMode(), mode);
            if (mode != QIODevice::NotOpen) {
                EXPECT_EQ(file.pos(), 2);
            }
            if (!targetFails) {
                EXPECT_EQ(readBytes(target), expected);
            }
            // Closing flushes what is pending. The check after it shows that the copy didn't empty
            // the source, as reopening it with plain WriteOnly would.
            file.close();
            EXPECT_EQ(readBytes(path("kept.bin")), expected);
        }
    }
}

TEST_F(FileTest, CopyOfAMissingFileOrOntoItselfFails)
{
    RecordingApplication application;
    ZuFile missing(path("none.bin"), nullptr);
    // A source that can't be opened must not leave an empty target behind.
    EXPECT_FALSE(missing.copy(path("target.bin")));
    EXPECT_FALSE(QFileInfo::exists(path("target.bin")));

    ASSERT_TRUE(writeBytes(path("self.bin"), bytes({1, 2, 3})));
    ZuFile self(path("self.bin"), nullptr);
    // Opening the target for writing would empty the source before a byte was read, so the copy
    // has to refuse, and the three bytes must survive.
    EXPECT_FALSE(self.copy(path("self.bin")));
    EXPECT_EQ(readBytes(path("self.bin")), bytes({1, 2, 3}));
}

} // namespace
