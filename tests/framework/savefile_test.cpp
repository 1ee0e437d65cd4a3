// Files written aside and put in place whole: a write the disk refuses (a
// file size limit stands in for a full disk) fails with the system's reason
// and keeps the old file, whether the whole file fits Qt's 16 KiB write
// buffer or not, and nothing is left beside it.
#include "framework/zusavefile.h"
#include "framework/zuutilities.h"
#include "support/testfilesizelimit.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using orvanta::test::FileSizeLimit;

namespace {

constexpr int kBufferBytes = 16 * 1024;
const QByteArray kOld = "the old contents\n";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

struct WriteCase
{
    const char* name;
    int bytes;
    // Bytes each write hands over; 0: all at once.
    int piece;
    rlim_t room;
};

// The file written through ZuSaveFile in pieces, or at once through
// writeFileAtomically; false with the reason when it failed.
bool writeCase(const QString& path, const WriteCase& c, QString* error)
{
    const QByteArray bytes(c.bytes, 'x');
    if (c.piece == 0)
        return writeFileAtomically(path, bytes, error);
    ZuSaveFile file(path);
    bool written = file.open();
    for (int at = 0; written && at < bytes.size(); at += c.piece)
        written = file.write(bytes.constData() + at, qMin(c.piece, bytes.size() - at));
    written = file.commit() && written;
    *error = file.errorString();
    return written;
}

} // namespace

TEST(SaveFile, AWriteTheDiskRefusesKeepsTheOldFileAndSaysWhy)
{
    const WriteCase cases[] = {
        {"below the write buffer, at once", kBufferBytes / 2, 0, 1024},
        {"below the write buffer, in small pieces", kBufferBytes / 2, 100, 1024},
        {"above the write buffer, at once", kBufferBytes * 4, 0, kBufferBytes * 2},
        {"above the write buffer, in pieces", kBufferBytes * 4, 5000, kBufferBytes * 2},
        {"no room at all", 100, 0, 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.xml"));
        ASSERT_TRUE(writeFileAtomically(path, kOld));
        QString error;
        bool written = false;
        {
            FileSizeLimit full(c.room);
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            written = writeCase(path, c, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, tooLarge());
        EXPECT_EQ(readAll(path), kOld);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.xml")})
            << "something was left beside the file";

        // With room again the same write goes through.
        EXPECT_TRUE(writeCase(path, c, &error)) << error.toStdString();
        EXPECT_EQ(readAll(path), QByteArray(c.bytes, 'x'));
    }
}

TEST(SaveFile, FailuresBeforeTheWriteKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.xml"));
    ASSERT_TRUE(writeFileAtomically(path, kOld));

    // Never opened: nothing is written, and the reason is given.
    ZuSaveFile unopened(path);
    EXPECT_FALSE(unopened.write(QByteArray("new")));
    EXPECT_FALSE(unopened.commit());
    EXPECT_FALSE(unopened.errorString().isEmpty());

    // Cancelled, or dropped without a commit: the old file stays.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "dropped");
        {
            ZuSaveFile file(path);
            ASSERT_TRUE(file.open());
            ASSERT_TRUE(file.write(QByteArray("new")));
            if (cancel) {
                file.cancel();
                EXPECT_FALSE(file.commit());
            }
        }
        EXPECT_EQ(readAll(path), kOld);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.xml")});
    }

    // A folder that is missing: open fails with the system's reason.
    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/file.xml")), kOld, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The folder is synced after the file takes its place; a folder that does
// not open for that (no read right) still gets the whole file.
TEST(SaveFile, AFolderThatCannotBeSyncedStillTakesTheFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("writeonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/file.xml");
    ASSERT_TRUE(writeFileAtomically(path, kOld));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner));
    QString error;
    EXPECT_TRUE(writeFileAtomically(path, QByteArray("new"), &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(readAll(path), QByteArray("new"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.xml")});
}
