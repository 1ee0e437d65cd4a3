// Free utility functions: texts, paths, folders, versions, ids, time and boxes.
#include "framework/zuutilities.h"
#include "support/testboxes.h"
#include "support/testwriteguard.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>
#include <QApplication>
#include <QAbstractButton>
#include <QColor>
#include <QTimer>


namespace {

bool writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    // Opening for writing creates the file or empties an existing one, but does not create its
    // folder. A short write counts as failure, and the QFile destructor flushes and closes.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace

TEST(Utilities, CleanFileName)
{
    const QString umlauts = QString::fromUtf8("\xc3\x84\xc3\xa4\xc3\x96\xc3\xb6\xc3\x9c\xc3\xbc.wav");
    // Only the part after the last "/" is cleaned, so the colon in "c:/a" stays while one in a
    // name becomes "-". Dots are taken in pairs from the left: in "x...y" the first two become
    // ".-" and the third remains. Blanks are trimmed and runs of them shortened to one; a name of
    // blanks alone becomes "untitled", but an empty name stays empty. Umlauts turn into their base
    // letters, other non-ASCII letters into "-".
    const struct { QString in; QString out; } cases[] = {
        {"", ""},
        {"c:/a/b?c.txt", "c:/a/b-c.txt"},
        {"x..y", "x.-y"},
        {"x...y", "x.-.y"},
        {"..", ".-"},
        {"../../etc/passwd", "../../etc/passwd"},   // folder part is left alone
        {"a/..", "a/.-"},
        {"  a  b  ", "a b"},
        {"/", "/"},
        {"???", "---"},
        {"   ", "untitled"},
        {"keep^'@{}[],$=!-#()%.+~ _me", "keep^'@{}[],$=!-#()%.+~ _me"},
        {"tab\there", "tab-here"},
        {"back\\slash:colon*\"<>|", "back-slash-colon-----"},
        {umlauts, "AaOoUu.wav"},
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "-t-"},
        {"dir/sub/na me .txt", "dir/sub/na me .txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanFileName(c.in), c.out) << c.in.toStdString();
}

TEST(Utilities, NormalizePath)
{
    // Blanks are dropped at the start of each part between slashes, so "  /  x/  " becomes "/x/".
    // Trailing blanks, doubled slashes and a final slash are kept.
    const struct { QString in; QString out; } cases[] = {
        {" a/ b/c", "a/b/c"},
        {"/a/ b", "/a/b"},
        {"a/b/", "a/b/"},
        {"  /  x/  ", "/x/"},
        {"a//b", "a//b"},
        {"a /b ", "a /b "},   // only leading blanks go
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizePath(c.in), c.out) << c.in.toStdString();
}

TEST(Utilities, ByteSizeText)
{
    // Units step by 1000, not 1024. The unit is chosen before rounding, so 999999 is 999.999 KB
    // and prints as "1000.00 KB" instead of moving on to MB. PB is the last unit, so larger values
    // simply grow in front of it, up to the largest quint64.
    const struct { quint64 in; const char* out; } cases[] = {
        {0, "0.00 bytes"},
        {999, "999.00 bytes"},
        {1000, "1.00 KB"},
        {1500, "1.50 KB"},
        {999999, "1000.00 KB"},
        {1000000, "1.00 MB"},
        {1234567890, "1.23 GB"},
        {1000000000000ULL, "1.00 TB"},
        {1000000000000000ULL, "1.00 PB"},
        {1000000000000000000ULL, "1000.00 PB"},
        {18446744073709551615ULL, "18446.74 PB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(byteSizeText(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(Utilities, ElideText)
{
    const QString twenty = "abcdefghijklmnopqrst";
    // Each side keeps (maximum - 3) / 2 characters, rounded down, around the three dots. A maximum
    // of 10 gives 3 + 3 + 3 = 9 characters, one less than allowed, while 11 gives 4 + 3 + 4 and
    // uses all of it. A text no longer than the maximum is returned unchanged.
    const struct { QString text; int maximum; QString out; } cases[] = {
        {twenty, 10, "abc...rst"},
        {twenty, 11, "abcd...qrst"},
        {twenty, 8, "ab...st"},
        {twenty, 7, twenty},      // below 8 the text stays whole
        {twenty, 0, twenty},
        {twenty, -5, twenty},
        {twenty, 20, twenty},
        {twenty, 19, "abcdefgh...mnopqrst"},
        {"", 10, ""},
    };
    for (const auto& c : cases) {
        const QString out = elideText(c.text, c.maximum);
        EXPECT_EQ(out, c.out) << c.maximum;
        if (c.maximum >= 8) {
            EXPECT_LE(out.size(), c.maximum);
        }
    }
}

TEST(Utilities, StripNamePrefix)
{
    // The cut comes after the first colon followed by a blank, so "A: b: c" keeps its second colon
    // and "Device:Stereo" is not cut at all.
    const struct { const char* text; const char* stripped; } cases[] = {
        {"Device: Stereo", "Stereo"},
        {"A: b: c", "b: c"},
        {": Stereo", "Stereo"},
        {"Stereo", "Stereo"},
        {"Device:Stereo", "Device:Stereo"},
        {"Device: ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripNamePrefix(c.text), QString(c.stripped)) << c.text;
}

TEST(Utilities, ElideTextToWidth)
{
    QFont font;
    const QFontMetrics metrics(font);
    const QString text = "The quick brown fox jumps over the lazy dog";
    const int full = metrics.horizontalAdvance(text);

    EXPECT_EQ(elideTextToWidth(text, font, -1), text);
    // A negative width means no limit. One pixel more than the full width is used because a
    // shortened text must stay strictly below the limit, as the check further down requires.
    EXPECT_EQ(elideTextToWidth(text, font, full + 1), text);

    const QString cut = elideTextToWidth(text, font, full / 2);
    EXPECT_TRUE(cut.contains("...")) << cut.toStdString();
    EXPECT_LT(metrics.horizontalAdvance(cut), full / 2);
    // The sample text has no dots of its own, so splitting at "..." yields exactly the kept start
    // and the kept end, whatever font the machine has.
    EXPECT_TRUE(text.startsWith(cut.section("...", 0, 0)));
    EXPECT_TRUE(text.endsWith(cut.section("...", 1)));

    // Too narrow for even one character each side; and no hang on odd input.
    EXPECT_EQ(elideTextToWidth(text, font, 1), QString());
    EXPECT_EQ(elideTextToWidth(QString(), font, 0), QString());
}

TEST(Utilities, ParseVersionNumber)
{
    // Missing parts count as 0, but a part that is present among the first three must be a decimal
    // number: "1.2." fails on its empty third part, and "99999999999" does not fit in 32 bits.
    const struct { QString text; bool ok; int major, minor, micro; } cases[] = {
        {"3.5", true, 3, 5, 0},
        {"3", true, 3, 0, 0},
        {"1.2.3", true, 1, 2, 3},
        {"1.2.3.4", true, 1, 2, 3},
        {"1.2.3.x", true, 1, 2, 3},  // parts after the third are ignored
        {"3.x", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1..2", false, 0, 0, 0},
        {"1.2.", false, 0, 0, 0},
        {"a", false, 0, 0, 0},
        {"0x10", false, 0, 0, 0},
        {"99999999999", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ZuVersionInfo version;
        // Negative marks that no row expects. They tell a failed parse that leaves the struct
        // alone from one that resets it to zeros.
        version.major = -7;
        version.minor = -8;
        version.micro = -9;
        EXPECT_EQ(parseVersionNumber(c.text, version), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(version.major, c.major) << c.text.toStdString();
            EXPECT_EQ(version.minor, c.minor) << c.text.toStdString();
            EXPECT_EQ(version.micro, c.micro) << c.text.toStdString();
        } else {
            EXPECT_EQ(version.major, -7) << "left unchanged: " << c.text.toStdString();
            EXPECT_EQ(version.minor, -8);
            EXPECT_EQ(version.micro, -9);
        }
    }
}

TEST(Utilities, FileVersionInfoReadsLinuxLibraryVersions)
{
    QTemporaryDir dir;
    struct Case {
        const char* label;
        QString file;          // asked for; made unless missing
        QString linkTarget;    // when set, file is a symbolic link to it
        QByteArray versionFile;  // written beside the file when not empty
        bool missing;
        bool found;
        ZuVersionInfo version;
    };
    // The version in the file name, after following a link, comes first; the ".version" file is
    // asked only when the name has none, so libv gives 1.1.1 and not 9.9.9. Blanks and a newline
    // around the number are ignored, but a file of 100 digits is refused. A missing file gives
    // nothing, even with a version in its name.
    const Case cases[] = {
        {"version in the name", "libx.so.2.5.1", {}, {}, false, true, {2, 5, 1}},
        {"major only", "libx.so.3", {}, {}, false, true, {3, 0, 0}},
        {"parts after the third", "libx.so.1.2.3.4", {}, {}, false, true, {1, 2, 3}},
        {"through a link", "liby.so", "liby.so.4.1.0", {}, false, true, {4, 1, 0}},
        {"version file", "libz.so", {}, "5.6.7\n", false, true, {5, 6, 7}},
        {"version file without newline", "module.bin", {}, " 8.9 ", false, true, {8, 9, 0}},
        {"name before file", "libv.so.1.1.1", {}, "9.9.9\n", false, true, {1, 1, 1}},
        {"letters in the name", "libw.so.1.x", {}, {}, false, false, {}},
        {"unreadable version file", "libu.so", {}, "one.two\n", false, false, {}},
        {"long version file", "libt.so", {}, QByteArray(100, '1'), false, false, {}},
        {"no version anywhere", "plain.bin", {}, {}, false, false, {}},
        {"missing file", "libm.so.1.2.3", {}, {}, true, false, {}},
        {"empty path", "", {}, {}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty name has to stay an empty path, because joining it to the folder would ask for
        // the folder itself.
        const QString path = c.file.isEmpty() ? QString() : dir.filePath(c.file);
        if (!c.missing) {
            if (c.linkTarget.isEmpty()) {
                ASSERT_TRUE(writeFile(path));
            } else {
                ASSERT_TRUE(writeFile(dir.filePath(c.linkTarget)));
                ASSERT_TRUE(QFile::link(dir.filePath(c.linkTarget), path));
            }
            if (!c.versionFile.isEmpty()) {
                // The version file is named after the path asked for, with ".version" added to the
                // whole name: "libz.so" has "libz.so.version".
                QFile version(path + ".version");
                ASSERT_TRUE(version.open(QIODevice::WriteOnly));
                version.write(c.versionFile);
            }
        }
        bool ok = false;
        const ZuVersionInfo v = fileVersionInfo(path, &ok);
        EXPECT_EQ(ok, c.found) << "ok is set only when a version was found";
        // Without a version, the result must equal a default ZuVersionInfo, so callers need ok to
        // tell "none found" from real numbers.
        const ZuVersionInfo expected = c.found ? c.version : ZuVersionInfo();
        EXPECT_EQ(v.major, expected.major);
        EXPECT_EQ(v.minor, expected.minor);
        EXPECT_EQ(v.micro, expected.micro);
        fileVersionInfo(path, nullptr); // a null ok is allowed
    }
}

TEST(Utilities, UniqueId64LayoutAndUniqueness)
{
    // The id is made of the first three UUID fields, 32 + 16 + 16 bits with the first field on
    // top. The last 8 bytes are dropped: the second row has them all set and still gives 0.
    const struct { const char* uuid; quint64 id; } cases[] = {
        {"{12345678-9abc-def0-1122-334455667788}", 0x123456789abcdef0ULL},
        {"{00000000-0000-0000-ffff-ffffffffffff}", 0},
        {"{ffffffff-ffff-ffff-0000-000000000000}", 0xffffffffffffffffULL},
        {"{00000001-0002-0003-0000-000000000000}", 0x0000000100020003ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uniqueId64FromUuid(QUuid(QString::fromLatin1(c.uuid))), c.id) << c.uuid;

    constexpr int kIds = 10000;
    QSet<quint64> seen;
    for (int i = 0; i < kIds; ++i) {
        const quint64 id = newUniqueId64();
        // The third field of a random UUID carries version 4 in its top nibble.
        EXPECT_EQ((id >> 12) & 0xF, 4u);
        seen.insert(id);
    }
    // The set swallows duplicates, so a full count means that there were none. With the version
    // nibble fixed, 60 bits are left to chance, which makes a collision among 10000 ids
    // practically impossible.
    EXPECT_EQ(seen.size(), kIds);
}

TEST(Utilities, TimeCountsFromLoadAndSleeps)
{
    const double ns = currentTimeNs();
    const qint32 ms = currentTimeMs();
    EXPECT_GT(ns, 0.0);
    // Counted from library load, so far inside the 32-bit range of milliseconds.
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 3600 * 1000);

    constexpr int kSleepMs = 20;
    sleepMs(kSleepMs);
    // The millisecond clock is a whole number, so a 20 ms sleep may show as 19. The nanosecond
    // check below allows 5 percent, which is 19,000,000 ns.
    EXPECT_GE(currentTimeMs() - ms, kSleepMs - 1);
    EXPECT_GE(currentTimeNs() - ns, kSleepMs * 1e6 * 0.95);
    sleepMs(0);
    sleepMs(-5); // returns at once

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The stamp is the number of milliseconds since the epoch as text. Taking the system time
    // before and after the call brackets it, however slow the machine is.
    const qint64 stamp = timestampText().toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentMSecsSinceEpoch());
}

TEST(Utilities, EnsureDirectoryAndStandardFolders)
{
    QTemporaryDir dir;
    const QString nested = dir.filePath("a/b/c");
    ASSERT_TRUE(writeFile(dir.filePath("file")));
    // The rows run in order and build on each other: the second creates all three levels of a/b/c
    // at once, and the third finds them there and still succeeds.
    const struct { QString path; bool ok; } cases[] = {
        {QString(), false},
        {nested, true},
        {nested, true},                      // exists already
        {dir.filePath("file/sub"), false},   // a file is in the way
    };
    for (const auto& c : cases)
        EXPECT_EQ(ensureDirectory(c.path), c.ok) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo(nested).isDir());

    const QString appData = appDataPath64();
    EXPECT_TRUE(appData.endsWith("_64"));
    EXPECT_TRUE(QFileInfo(appData).isDir());
    EXPECT_FALSE(documentsPath().isEmpty());
    EXPECT_EQ(applicationDirPath(), QCoreApplication::applicationDirPath());
    EXPECT_GE(displayScaleFactor(), 1.0f);
}

TEST(Utilities, SubDirectories)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkdir("a") && root.mkdir("b") && root.mkdir(".hidden"));
    ASSERT_TRUE(root.mkpath("a/deep"));
    ASSERT_TRUE(writeFile(root.filePath("file.txt")));
    const QString abs = root.absolutePath();

    // Expects direct sub-folders only, as absolute paths: files, the hidden folder and the deeper
    // a/deep are left out. The list is sorted because its order is not part of what is tested.
    QStringList found = subDirectories(dir.path());
    found.sort();
    EXPECT_EQ(found, (QStringList{abs + "/a", abs + "/b"}));

    // A relative path is made absolute.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(abs));
    found = subDirectories("a");
    // The current folder belongs to the whole process. It is put back before the check, so that
    // later tests do not start inside a temporary folder about to be deleted.
    QDir::setCurrent(old);
    EXPECT_EQ(found, QStringList{abs + "/a/deep"});

    EXPECT_TRUE(subDirectories(QString()).isEmpty());
    EXPECT_TRUE(subDirectories(abs + "/missing").isEmpty());
    EXPECT_TRUE(subDirectories(abs + "/file.txt").isEmpty());
    EXPECT_TRUE(subDirectories(abs + "/b").isEmpty());
}

TEST(Utilities, RemoveDirectory)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("tree/sub/deeper"));
    ASSERT_TRUE(writeFile(root.filePath("tree/file")));
    // Hidden files have to go as well, since a folder can be removed only when it is empty.
    ASSERT_TRUE(writeFile(root.filePath("tree/.hiddenfile")));
    ASSERT_TRUE(writeFile(root.filePath("tree/sub/deeper/file")));
    ASSERT_TRUE(writeFile(root.filePath("plain")));

    const struct { QString path; bool ok; } cases[] = {
        {QString(), false},
        {root.filePath("missing"), false},
        {root.filePath("plain"), false},     // a file is not a folder
        {root.filePath("tree"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removeDirectory(c.path), c.ok) << c.path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath("tree")));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("plain")));
}

TEST(Utilities, RemoveDirectoryLeavesTheTargetsOfLinks)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("outside/keep") && root.mkpath("tree/sub"));
    ASSERT_TRUE(writeFile(root.filePath("outside/precious")));
    ASSERT_TRUE(writeFile(root.filePath("outside/keep/precious")));
    // Covers links to a folder, a hidden one deeper down, one to a file and one to nothing.
    // Following a folder link while deleting would empty the outside folder, so each has to be
    // removed as an entry of its own.
    ASSERT_TRUE(QFile::link(root.filePath("outside"), root.filePath("tree/folderlink")));
    ASSERT_TRUE(QFile::link(root.filePath("outside"), root.filePath("tree/sub/.hiddenlink")));
    ASSERT_TRUE(QFile::link(root.filePath("outside/precious"), root.filePath("tree/filelink")));
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), root.filePath("tree/dangling")));
    ASSERT_TRUE(QFile::link(root.filePath("outside"), root.filePath("rootlink")));
    ASSERT_TRUE(QFile::link(root.filePath("outside"), root.filePath("slashlink")));

    EXPECT_TRUE(removeDirectory(root.filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("tree")));

    // A link given as the folder itself goes as a link, with or without a "/".
    for (const char* link : {"rootlink", "slashlink/"}) {
        EXPECT_TRUE(removeDirectory(root.filePath(link))) << link;
        // cleanPath() drops the final "/", because a path ending in one names the folder behind
        // the link. isSymLink() asks about the link itself, not its target.
        EXPECT_FALSE(QFileInfo(QDir::cleanPath(root.filePath(link))).isSymLink()) << link;
    }

    for (const char* kept : {"outside/precious", "outside/keep/precious"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(kept))) << kept;
}

TEST(Utilities, RemoveDirectoryStopsAtAFileItCannotDelete)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("tree/locked"));
    ASSERT_TRUE(writeFile(root.filePath("tree/locked/file")));
    // Declared after dir, so it is destroyed first and the clean-up of the temporary folder comes
    // last. Where the guard does not take effect the test is skipped, since the deletion would
    // then succeed.
    orvanta::test::WriteGuard guard(root.filePath("tree/locked"), root.filePath("tree/locked/file"));
    if (!guard.active())
        GTEST_SKIP() << "this file system lets no file be made undeletable here";

    EXPECT_FALSE(removeDirectory(root.filePath("tree")));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("tree/locked/file")));
    // A failure deep in the tree has to reach the caller as false, with the folders above the
    // stuck file still in place.
    EXPECT_TRUE(QFileInfo(root.filePath("tree")).isDir());
}

TEST(Utilities, RemoveDirectoryKeepsAFolderWithAHiddenSubFolder)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("tree/.hidden"));
    ASSERT_TRUE(writeFile(root.filePath("tree/file")));
    // Unlike hidden files, a hidden sub-folder is not deleted, so the folder around it cannot
    // become empty and the call reports failure. Whether tree/file survives is left open here.
    EXPECT_FALSE(removeDirectory(root.filePath("tree")));
    EXPECT_TRUE(QFileInfo(root.filePath("tree/.hidden")).isDir());
}

TEST(Utilities, MessageBoxAsksTheResponder)
{
    QWidget anchor;
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const struct { int answer; int expected; } cases[] = {
        {yes, yes},
        {no, no},   // the extra button's value comes back as it is
    };
    for (const auto& c : cases) {
        // One answer is set for each box before the call that shows it. Without it the call would
        // have no prepared reply for that row.
        orvanta::test::answerNextBox(c.answer);
        EXPECT_EQ(showMessageBox(QMessageBox::Question, &anchor, "Delete Local Project", "Remove it?", yes, no),
                  c.expected);
    }
    const QList<ZuBoxRequest> shown = orvanta::test::shownBoxes();
    // Both requests are recorded in the order shown, and the exact count relies on the list
    // holding no boxes from other tests.
    ASSERT_EQ(shown.size(), 2);
    for (const ZuBoxRequest& box : shown) {
        EXPECT_EQ(box.kind, ZuBoxRequest::MessageBox);
        // The icon is stored as a plain number, and 4 is the value of QMessageBox::Question. The
        // standard button and the extra button are recorded apart, not combined into one mask.
        EXPECT_EQ(box.icon, 4);
        EXPECT_EQ(box.title, "Delete Local Project");
        EXPECT_EQ(box.text, "Remove it?");
        EXPECT_EQ(box.buttons, yes);
        EXPECT_EQ(box.extraButton, no);
    }
}

TEST(Utilities, WarningMessageUsesTheWarningIcon)
{
    orvanta::test::answerNextBox(QMessageBox::Ok);
    EXPECT_EQ(showWarningMessage(nullptr, "Failed", "Could not save.", QMessageBox::Ok), QMessageBox::Ok);
    const QList<ZuBoxRequest> shown = orvanta::test::shownBoxes();
    ASSERT_EQ(shown.size(), 1);
    // 2 is the value of QMessageBox::Warning. The caller passes no icon and no extra button, so
    // the latter is recorded as 0.
    EXPECT_EQ(shown[0].icon, 2);
    EXPECT_EQ(shown[0].title, "Failed");
    EXPECT_EQ(shown[0].text, "Could not save.");
    EXPECT_EQ(shown[0].buttons, int(QMessageBox::Ok));
    EXPECT_EQ(shown[0].extraButton, 0);
}

TEST(Utilities, TextInputAcceptedOrCancelled)
{
    // Cancelling discards what was typed and returns an empty text, the same as accepting an empty
    // field, so a caller cannot tell the two apart.
    const struct { QString typed; bool accepted; QString expected; } cases[] = {
        {"me@example.org", true, "me@example.org"},
        {"me@example.org", false, ""},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        orvanta::test::answerNextInput(c.typed, c.accepted);
        EXPECT_EQ(getTextInput(nullptr, "Forgot password", "Email address"), c.expected);
    }
    const QList<ZuBoxRequest> shown = orvanta::test::shownBoxes();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].kind, ZuBoxRequest::TextInput);
    EXPECT_EQ(shown[0].title, "Forgot password");
    EXPECT_EQ(shown[0].text, "Email address");
}

// Without a responder the box runs modally; a timer clicks the button.
TEST(Utilities, ModalBoxReturnsTheClickedButton)
{
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const struct { int click; int expected; } cases[] = {{yes, yes}, {no, no}};
    // The handler is shared by the process. Without one, showMessageBox() opens a real box and
    // blocks until it is closed, so the responder has to be installed again at the end for the
    // tests that follow.
    ZuBoxResponder::setHandler({});
    for (const auto& c : cases) {
        QTimer clicker;
        // The call below does not return while the box is open, but the box runs its own event
        // loop, in which this timer fires. It repeats every 10 ms, so a shot that comes before the
        // box is up does nothing and the next one tries again.
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* button = box->button(QMessageBox::StandardButton(c.click)))
                    button->click();
                else
                    box->reject(); // fail rather than hang
            }
        });
        clicker.start(10);
        EXPECT_EQ(showMessageBox(QMessageBox::Question, nullptr, "Question", "Yes or no?", yes, no), c.expected);
    }
    orvanta::test::installBoxResponder();
}

TEST(Utilities, SaveFilePathChosenOrCancelled)
{
    // A cancelled dialog returns an empty path even when a name had been chosen, so the empty path
    // is the only sign of cancelling.
    const struct { QString chosen; bool accepted; QString expected; } cases[] = {
        {"/tmp/song.mediaprj", true, "/tmp/song.mediaprj"},
        {"/tmp/song.mediaprj", false, ""},
    };
    for (const auto& c : cases) {
        orvanta::test::answerNextSaveFile(c.chosen, c.accepted);
        EXPECT_EQ(getSaveFilePath(nullptr, "Save project", "/tmp", "*.mediaprj"), c.expected);
    }
    const QList<ZuBoxRequest> shown = orvanta::test::shownBoxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, ZuBoxRequest::SaveFile);
    EXPECT_EQ(shown[0].title, "Save project");
    // For a save dialog the text field of the request carries the start folder, and the name
    // filter has a field of its own.
    EXPECT_EQ(shown[0].text, "/tmp");
    EXPECT_EQ(shown[0].filter, "*.mediaprj");
}

TEST(Utilities, ColorChosenOrCancelled)
{
    // A default QColor is invalid, and that is how a cancelled dialog is reported. The starting
    // colour, red here, is not returned in its place.
    const struct { QColor chosen; QColor expected; } cases[] = {
        {QColor(10, 20, 30), QColor(10, 20, 30)},
        {QColor(), QColor()},
    };
    for (const auto& c : cases) {
        orvanta::test::answerNextColor(c.chosen);
        EXPECT_EQ(getColor(Qt::red, nullptr, "Track colour"), c.expected);
    }
    const QList<ZuBoxRequest> shown = orvanta::test::shownBoxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, ZuBoxRequest::ColorDialog);
    EXPECT_EQ(shown[0].title, "Track colour");
    EXPECT_EQ(shown[0].color, QColor(Qt::red));
}
