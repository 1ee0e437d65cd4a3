// The settings store: a file that does not read cleanly is kept aside before
// anything is written to it, and saves report failure and keep the old file.
#include "support/testenv.h"
#include "framework/zusettingsstore.h"
#include "support/testfilesizelimit.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QByteArray kStrayQuote = "[General]\n"
                               "\"\n"
                               "[audio]\n"
                               "driver=Orvanta Software Driver\n"
                               "[crypto]\n"
                               "key=abc\n";

QString storePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarvik"),
                     QStringLiteral("Orvanta"))
        .fileName();
}

void writeStore(const QByteArray& contents)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storePath()).path()));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

using orvanta::test::FileSizeLimit;
using orvanta::test::readFile;

QStringList backups()
{
    const QFileInfo store(storePath());
    return QDir(store.path()).entryList({store.fileName() + ".unreadable-*"}, QDir::Files);
}

class SettingsStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                s_warnings << text;
        });
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

    static void clear()
    {
        QDir(QFileInfo(storePath()).path()).removeRecursively();
        s_warnings.clear();
    }

    static inline QStringList s_warnings;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(SettingsStoreTest, CleanFileIsReadAndSavedInPlace)
{
    writeStore("[audio]\ndriver=A\n");
    {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        EXPECT_EQ(settings->fileName(), storePath());
        EXPECT_EQ(settings->value("audio/driver").toString(), "A");
        settings->setValue("audio/driver", "B");
        EXPECT_TRUE(ZuSettingsStore::save(*settings));
    }
    EXPECT_EQ(ZuSettingsStore::open()->value("audio/driver").toString(), "B");
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_TRUE(s_warnings.isEmpty()) << s_warnings.join('\n').toStdString();
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAsideBeforeAnyWrite)
{
    writeStore(kStrayQuote);
    {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        EXPECT_EQ(settings->status(), QSettings::NoError);
        settings->setValue("audio/driver", "B");
        EXPECT_TRUE(ZuSettingsStore::save(*settings));
    }
    // The original, every line of it, is kept beside the store.
    ASSERT_EQ(backups().size(), 1);
    const QString backup = QFileInfo(storePath()).path() + "/" + backups().first();
    EXPECT_EQ(backup, ZuSettingsStore::backupPath(storePath(), kStrayQuote));
    EXPECT_EQ(readFile(backup), kStrayQuote);
    ASSERT_EQ(s_warnings.size(), 1);
    EXPECT_TRUE(s_warnings.first().contains("does not read cleanly; it is kept as " + backup))
        << s_warnings.first().toStdString();

    // The store reads cleanly again, and later opens keep no second copy.
    QSettings plain(storePath(), QSettings::IniFormat);
    EXPECT_EQ(plain.status(), QSettings::NoError);
    EXPECT_EQ(plain.value("audio/driver").toString(), "B");
    EXPECT_EQ(ZuSettingsStore::open()->value("audio/driver").toString(), "B");
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(s_warnings.size(), 1);
}

TEST_F(SettingsStoreTest, EveryKindOfUnreadableFileIsKeptAside)
{
    const QByteArray cases[] = {
        "[audio]\ndriver=\"Orvanta\n[crypto]\nkey=abc\n", // a quote opened in a value
        "[audio]\ndriver=A\nno equals sign\n",
        "[audio\ndriver=A\n",
        "\"\n[audio]\ndriver=A\n",
    };
    for (const QByteArray& contents : cases) {
        SCOPED_TRACE(contents.toStdString());
        clear();
        writeStore(contents);
        ZuSettingsStore::open();
        EXPECT_EQ(readFile(ZuSettingsStore::backupPath(storePath(), contents)), contents);
        EXPECT_EQ(s_warnings.size(), 1) << s_warnings.join('\n').toStdString();
    }
}

TEST_F(SettingsStoreTest, ChangesNotYetWrittenAreNoProblem)
{
    // Qt shares one view of the file among its settings objects, changes
    // not yet written included.
    writeStore("[audio]\ndriver=A\ninputdriver=B\n");
    const std::unique_ptr<QSettings> first = ZuSettingsStore::open();
    first->remove("audio/inputdriver");
    first->setValue("audio/buffersize", "512");
    EXPECT_EQ(ZuSettingsStore::open()->value("audio/buffersize").toString(), "512");
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_TRUE(s_warnings.isEmpty()) << s_warnings.join('\n').toStdString();
}

TEST_F(SettingsStoreTest, FileThatCannotBeKeptAsideIsNeverWritten)
{
    writeStore(kStrayQuote);
    // Something that is not a file stands where the copy would go.
    ASSERT_TRUE(QDir().mkpath(ZuSettingsStore::backupPath(storePath(), kStrayQuote)));
    {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        settings->setValue("audio/driver", "B");
        EXPECT_EQ(settings->value("audio/driver").toString(), "B");
        EXPECT_FALSE(ZuSettingsStore::save(*settings));
    }
    EXPECT_EQ(readFile(storePath()), kStrayQuote);
    EXPECT_GE(s_warnings.size(), 2) << s_warnings.join('\n').toStdString();
    EXPECT_TRUE(s_warnings.first().contains("cannot be copied aside")) << s_warnings.first().toStdString();
}

// Qt's writer takes a failed flush for success: a save the disk refuses
// (a file size limit stands in for a full disk) reports failure and keeps
// the old file, whether the new one fits Qt's 16 KiB write buffer or not.
TEST_F(SettingsStoreTest, ASaveTheDiskRefusesKeepsTheOldFile)
{
    const QByteArray old = "[audio]\ndriver=A\n";
    const struct
    {
        const char* name;
        int keys;
        rlim_t room;
    } cases[] = {
        {"below the write buffer", 40, 512},
        {"above the write buffer", 600, 24 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        writeStore(old);
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        const auto fill = [&] {
            for (int i = 0; i < c.keys; ++i)
                settings->setValue(QStringLiteral("recent/entry%1").arg(i),
                                   QStringLiteral("/a/long/path/to/a/project/%1.mediaprj").arg(i));
        };
        fill();
        QString why;
        {
            FileSizeLimit full(c.room);
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            EXPECT_FALSE(ZuSettingsStore::save(*settings, &why));
        }
        // The system's reason, for the user and the log.
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        EXPECT_EQ(why, reason);
        EXPECT_EQ(readFile(storePath()), old);
        EXPECT_TRUE(s_warnings.contains("Settings could not be saved to " + storePath() + ": " + reason))
            << s_warnings.join('\n').toStdString();
        const QFileInfo store(storePath());
        EXPECT_EQ(QDir(store.path()).entryList(QDir::Files | QDir::Hidden), QStringList{store.fileName()});
        EXPECT_EQ(ZuSettingsStore::open()->value("audio/driver").toString(), "A");

        // With room again the same save goes through.
        fill();
        EXPECT_TRUE(ZuSettingsStore::save(*settings));
        QSettings reread(storePath(), QSettings::IniFormat);
        EXPECT_EQ(reread.allKeys().size(), c.keys + 1);
    }
}
