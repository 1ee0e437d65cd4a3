// The mini player: what a click, a drop and the file menu load, by its
// click settings.
#include "audio/zutestwave.h"
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testmenus.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiofileplayer.h"
#include "framework/qguivalue.h"
#include "framework/zumenufactory.h"
#include "views/zuaudiofileminiplayer.h"
#include "views/zuaudiofileminiplayeroverlay.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

constexpr double kRate = 1000.0;

// Writes a wave file into the test home and returns its path. The check is an EXPECT because
// gtest's ASSERT macros return without a value and do not compile in a function that returns one.
QString wave(const char* name)
{
    const QString path = QDir(testHome()).filePath(QLatin1String(name));
    EXPECT_TRUE(writeCodedWave(path, 1, 500, kRate));
    return path;
}

// An empty string stands for no loaded file, so tests can compare one value for both states.
QString loaded(ZuAudioFileMiniPlayer& mini)
{
    ZuAudioFile* file = mini.player()->audioFile();
    return file ? file->fileName() : QString();
}

class MiniPlayerTest : public ::testing::Test
{
protected:
    // The runner is shared by the whole process, and the tests install lambdas that capture their
    // locals by reference. Left in place, it would refer to variables of a finished test.
    void TearDown() override { ZuMenuFactory::setRunner({}); }

    // Drops the files; true when the strip took the drop.
    static bool drop(ZuAudioFileMiniPlayer& mini, const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&mini, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&mini, &event);
        return true;
    }
};

TEST_F(MiniPlayerTest, ADropLoadsTheFirstFileWhenChoosingIsAllowed)
{
    const QString first = wave("first.wav");
    const QString second = wave("second.wav");
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        // A new player for each pass; otherwise the file loaded while choosing was allowed would
        // still be there when it is not.
        ZuAudioFileMiniPlayer mini(QString(), nullptr, nullptr);
        mini.canSelectFile = allowed;
        EXPECT_EQ(drop(mini, {first, second}), allowed);
        EXPECT_EQ(loaded(mini), allowed ? first : QString());
    }
}

TEST_F(MiniPlayerTest, AClickWithoutAFileAsksOnlyWhenAllowed)
{
    const QString chosen = wave("chosen.wav");
    ZuAudioFileMiniPlayer mini(QString(), nullptr, nullptr);
    mini.resize(100, 20);
    mini.canSelectFile = false;
    QTest::mouseClick(&mini, Qt::LeftButton);
    EXPECT_TRUE(shownBoxes().isEmpty());

    mini.canSelectFile = true;
    // The answer is prepared before the click because the dialog is opened and answered while the
    // click is being handled.
    answerNextOpenFile(chosen);
    QTest::mouseClick(&mini, Qt::LeftButton);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, QStringLiteral("Select Audio File"));
    EXPECT_EQ(shownBoxes().first().filter, QStringLiteral("Audio Files (*.wav)"));
    EXPECT_EQ(loaded(mini), chosen);

    // With a file, a click plays instead.
    QTest::mouseClick(&mini, Qt::LeftButton);
    // Choosing is still allowed here, so the unchanged count shows that the loaded file alone
    // turns the left click from asking into playing.
    EXPECT_EQ(shownBoxes().size(), 1);
    EXPECT_GE(mini.player()->valueById(ZuAudioFilePlayer::PlayId)->value(), 0.5);
}

TEST_F(MiniPlayerTest, TheFileMenuRemovesOnlyALoadedFile)
{
    ZuAudioFileMiniPlayer mini(wave("menu.wav"), nullptr, nullptr);
    mini.resize(100, 20);
    mini.contextMenuMode = true;
    // Locating is switched on to show that the menu mode wins for the right button. Without that
    // mode the same click would play from where it landed.
    mini.clickLocates = true;
    QList<bool> removeEnabled;
    // Stands in for the user: the returned action is the one picked from the menu. Each opening
    // notes whether removing was enabled, and a missing action counts as disabled. The first click
    // removes the file, so the second must find the entry disabled.
    ZuMenuFactory::setRunner([&removeEnabled](QMenu* menu, const QPoint&) {
        QAction* remove = findAction(menu, QStringLiteral("Remove Audio File"));
        removeEnabled << (remove && remove->isEnabled());
        return remove;
    });
    QTest::mouseClick(&mini, Qt::RightButton);
    EXPECT_EQ(loaded(mini), QString());
    QTest::mouseClick(&mini, Qt::RightButton);
    EXPECT_EQ(removeEnabled, (QList<bool>{true, false}));
    // The right button never locates or plays.
    EXPECT_LT(mini.player()->valueById(ZuAudioFilePlayer::PlayId)->value(), 0.5);
}

// The first five fields are the player's settings and the button pressed; the rest is what the
// click must bring about. A locate of 0.0 means the position was not moved.
struct ClickCase
{
    bool menuMode;
    bool withFile;
    bool canSelect;
    bool locates;
    Qt::MouseButton button;
    // What the click does.
    bool plays;
    bool asks;
    double locate;
    bool menu;
};

TEST_F(MiniPlayerTest, AClickTogglesAsksLocatesOrOpensTheMenu)
{
    constexpr Qt::MouseButton L = Qt::LeftButton;
    constexpr Qt::MouseButton R = Qt::RightButton;
    // Clicks land at x 25 of 100: a locating click plays from 0.25.
    const ClickCase cases[] = {
        // menu, file, select, locates, button -> plays, asks, locate, menu
        {false, true, true, false, L, true, false, 0.0, false},
        {false, true, true, false, R, false, true, 0.0, false},
        {false, true, true, true, L, true, false, 0.25, false},
        {false, true, true, true, R, true, true, 0.25, false},
        {false, true, false, false, L, true, false, 0.0, false},
        {false, true, false, false, R, false, false, 0.0, false},
        {false, true, false, true, L, true, false, 0.25, false},
        {false, true, false, true, R, true, false, 0.25, false},
        {false, false, true, false, L, false, true, 0.0, false},
        {false, false, true, false, R, false, true, 0.0, false},
        {false, false, true, true, L, false, true, 0.0, false},
        {false, false, true, true, R, false, true, 0.0, false},
        {false, false, false, false, L, false, false, 0.0, false},
        {false, false, false, false, R, false, false, 0.0, false},
        {false, false, false, true, L, false, false, 0.0, false},
        {false, false, false, true, R, false, false, 0.0, false},
        {true, true, true, false, L, false, false, 0.0, false},
        {true, true, true, false, R, false, false, 0.0, true},
        {true, true, true, true, L, true, false, 0.25, false},
        {true, true, true, true, R, false, false, 0.0, true},
        {true, true, false, false, L, false, false, 0.0, false},
        {true, true, false, false, R, false, false, 0.0, true},
        {true, true, false, true, L, true, false, 0.25, false},
        {true, true, false, true, R, false, false, 0.0, true},
        {true, false, true, false, L, false, false, 0.0, false},
        {true, false, true, false, R, false, false, 0.0, true},
        {true, false, true, true, L, false, false, 0.0, false},
        {true, false, true, true, R, false, false, 0.0, true},
        {true, false, false, false, L, false, false, 0.0, false},
        {true, false, false, false, R, false, false, 0.0, true},
        {true, false, false, true, L, false, false, 0.0, false},
        {true, false, false, true, R, false, false, 0.0, true},
    };
    const QString file = wave("click.wav");
    int menus = 0;
    // Counts the openings and picks nothing, like a menu closed without a choice, so no entry can
    // change the loaded file.
    ZuMenuFactory::setRunner([&menus](QMenu*, const QPoint&) -> QAction* {
        ++menus;
        return nullptr;
    });
    int row = 0;
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(row++);
        // Each row gets its own player, so the play and locate values start at rest and cannot
        // come from the row before.
        ZuAudioFileMiniPlayer mini(c.withFile ? file : QString(), nullptr, nullptr);
        mini.resize(100, 20);
        mini.contextMenuMode = c.menuMode;
        mini.canSelectFile = c.canSelect;
        mini.clickLocates = c.locates;
        menus = 0;
        // The list of boxes keeps growing over the rows, so a row is judged by the difference.
        const int boxesBefore = shownBoxes().size();
        // An answer is prepared only where a dialog is expected, so that none is left waiting for
        // a later row.
        if (c.asks)
            answerNextOpenFile(QString(), false);
        QTest::mouseClick(&mini, c.button, Qt::NoModifier, QPoint(25, 10));
        // The play value is a number used as a switch; from 0.5 up it counts as on.
        EXPECT_EQ(mini.player()->valueById(ZuAudioFilePlayer::PlayId)->value() >= 0.5, c.plays);
        EXPECT_EQ(shownBoxes().size() - boxesBefore, c.asks ? 1 : 0);
        EXPECT_NEAR(mini.player()->valueById(ZuAudioFilePlayer::LocateId)->value(), c.locate, 1e-3);
        EXPECT_EQ(menus, c.menu ? 1 : 0);
        // A cancelled dialog keeps what was loaded.
        EXPECT_EQ(loaded(mini), c.withFile ? file : QString());
    }
}

TEST_F(MiniPlayerTest, TheOverlayDrawsThePlayPositionOnceStarted)
{
    ZuAudioFileMiniPlayer mini(wave("line.wav"), nullptr, nullptr);
    mini.resize(100, 20);
    // A hidden widget gets its resize event only when it is shown. Showing the strip delivers it,
    // and makes the later resize to 60 x 30 take effect at once.
    mini.show();
    ZuAudioFileMiniPlayerOverlay* overlay = mini.overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->size(), QSize(100, 20));
    EXPECT_EQ(overlay->lineColor(), QColor(Qt::red));
    // Renders the overlay alone on a transparent image and lists the pure red columns in row 10,
    // halfway down the strip. An empty list means no line; a single entry means a line one pixel
    // wide.
    const auto lineColumns = [overlay] {
        QImage image(overlay->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        overlay->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, 10) == QColor(Qt::red))
                columns << x;
        }
        return columns;
    };
    // Not started: no line.
    EXPECT_TRUE(lineColumns().isEmpty());
    mini.player()->valueById(ZuAudioFilePlayer::LocateId)->setValue(0.5);
    // Has to hold before the column is worked out: at position 0 the player would count as not
    // started and there would be no line to compare.
    ASSERT_GT(mini.player()->position(), 0.0);
    // The column comes from the player's actual position, not from the 0.5 asked for, and is cut
    // to a whole pixel. A position at exactly half the duration gives column 50.
    const int expected = int(100 * (mini.player()->position() / mini.player()->duration()));
    EXPECT_EQ(lineColumns(), QList<int>{expected});
    // The layer follows the strip's size.
    mini.resize(60, 30);
    EXPECT_EQ(overlay->size(), QSize(60, 30));
}

TEST_F(MiniPlayerTest, ACancelledChoiceKeepsTheLoadedFile)
{
    const QString file = wave("kept.wav");
    ZuAudioFileMiniPlayer mini(file, nullptr, nullptr);
    // Calls the chooser directly, without a click, first with a cancelled dialog. The second round
    // shows that a cancel does not stand in the way of a later choice, which replaces the loaded
    // file.
    answerNextOpenFile(QString(), false);
    mini.selectAudioFile();
    EXPECT_EQ(loaded(mini), file);
    const QString other = wave("other.wav");
    answerNextOpenFile(other);
    mini.selectAudioFile();
    EXPECT_EQ(loaded(mini), other);
}

} // namespace
