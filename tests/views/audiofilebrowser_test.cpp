// The preview player's browser: the folder button, the file list bound to
// "AudioFiles" and the folder dialog.
#include "audio/zutestwave.h"
#include "support/testboxes.h"
#include "support/testenv.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiofileplayer.h"
#include "controls/zuguipanel.h"
#include "views/zuaudiofilebrowser.h"
#include "views/zuguivaluelist.h"

#include <QDir>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

// Uses EXPECT because ASSERT cannot return from a function with a result; a failure is recorded
// and the path is returned all the same.
QString folderWith(const char* name, const QStringList& files)
{
    const QString folder = QDir(testHome()).filePath(QLatin1String(name));
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const QString& file : files)
        EXPECT_TRUE(writeCodedWave(QDir(folder).filePath(file), 1, 200, 1000.0));
    return folder;
}

// Reads the list widget itself, so the tests check what is displayed.
QStringList rows(ZuAudioFileBrowser& browser)
{
    QStringList texts;
    QListWidget* list = browser.fileList()->list();
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TEST(AudioFileBrowser, ListsTheFolderAndLoadsTheChosenFile)
{
    const QString folder = folderWith("browse", {QStringLiteral("a.wav"), QStringLiteral("b.wav")});
    // No player is passed in, so the checks go through the one the browser answers.
    ZuAudioFileBrowser browser(folder, nullptr, nullptr);
    EXPECT_EQ(browser.folderButton()->text(), browser.player()->folder());
    EXPECT_EQ(rows(browser).size(), 2);
    EXPECT_GE(browser.height(), ZuAudioFileBrowser::kMinimumHeight);
    // The skin has no player panel: it stays out of the layout.
    EXPECT_EQ(browser.layout()->indexOf(browser.playerPanel()), -1);

    // Selecting a row stands for the user's choice and is enough to load the file.
    browser.fileList()->list()->setCurrentRow(1);
    ZuAudioFile* loaded = browser.player()->audioFile();
    ASSERT_NE(loaded, nullptr);
    // Compared with the row's own text, so the test does not depend on how the list is sorted.
    EXPECT_EQ(QFileInfo(loaded->fileName()).fileName(), rows(browser).at(1));
}

TEST(AudioFileBrowser, TheFolderDialogChangesTheFolderOnlyWhenChosen)
{
    const QString first = folderWith("first", {QStringLiteral("one.wav"), QStringLiteral("two.wav")});
    const QString second = folderWith("second", {QStringLiteral("x.wav"), QStringLiteral("y.wav")});
    ZuAudioFilePlayer player;
    ZuAudioFileBrowser browser(first, nullptr, &player);
    // A file is loaded first so that the cancelled dialog can be shown to leave it loaded.
    browser.fileList()->list()->setCurrentRow(1);
    ASSERT_NE(player.audioFile(), nullptr);

    // The answer is prepared before the click, because the click is what opens the dialog.
    answerNextDirectory(QString(), false);
    QTest::mouseClick(browser.folderButton(), Qt::LeftButton);
    // Stops the test here if no dialog came up, as first() needs an entry.
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, QStringLiteral("Select a directory"));
    // The dialog has to start from the folder in use.
    EXPECT_EQ(shownBoxes().first().text, first);
    EXPECT_EQ(player.folder(), first);
    EXPECT_EQ(rows(browser), (QStringList{QStringLiteral("one.wav"), QStringLiteral("two.wav")}));
    EXPECT_NE(player.audioFile(), nullptr);

    answerNextDirectory(second);
    QTest::mouseClick(browser.folderButton(), Qt::LeftButton);
    EXPECT_EQ(player.folder(), second);
    EXPECT_EQ(browser.folderButton()->text(), second);
    // Both folders hold two files, so two rows mean that the old ones were replaced; adding to
    // them would give four.
    EXPECT_EQ(rows(browser).size(), 2);
}

TEST(AudioFileBrowser, OpensThroughThePlayerOnce)
{
    // The factory is static and so shared by all players; the last line of the test clears it for
    // the tests that follow.
    ZuAudioFilePlayer::setBrowserFactory([](const QString& folder, QWidget* parent, ZuAudioFilePlayer* player) {
        return static_cast<QWidget*>(new ZuAudioFileBrowser(folder, parent, player));
    });
    {
        // The inner block ends the player's life before the factory is cleared.
        ZuAudioFilePlayer player;
        player.openPanel();
        QWidget* browser = player.browser();
        ASSERT_NE(qobject_cast<ZuAudioFileBrowser*>(browser), nullptr);
        // The browser must work on the player that opened it, not on one of its own.
        EXPECT_EQ(static_cast<ZuAudioFileBrowser*>(browser)->player(), &player);
        EXPECT_TRUE(browser->isVisible());
        // Hiding and opening again must show the same widget: an equal pointer proves that no
        // second browser took its place.
        browser->hide();
        player.openPanel();
        EXPECT_EQ(player.browser(), browser);
        EXPECT_TRUE(browser->isVisible());
    }
    ZuAudioFilePlayer::setBrowserFactory({});
}

} // namespace
