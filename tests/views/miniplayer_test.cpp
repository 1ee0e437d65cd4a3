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

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

constexpr double kRate = 1000.0;

QString wave(const char* name)
{
    const QString path = QDir(testHome()).filePath(QLatin1String(name));
    EXPECT_TRUE(writeCodedWave(path, 1, 500, kRate));
    return path;
}

QString loaded(ZuAudioFileMiniPlayer& mini)
{
    ZuAudioFile* file = mini.player()->audioFile();
    return file ? file->fileName() : QString();
}

class MiniPlayerTest : public ::testing::Test
{
protected:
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
    answerNextOpenFile(chosen);
    QTest::mouseClick(&mini, Qt::LeftButton);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first().title, QStringLiteral("Select Audio File"));
    EXPECT_EQ(shownBoxes().first().filter, QStringLiteral("Audio Files (*.wav)"));
    EXPECT_EQ(loaded(mini), chosen);

    // With a file, a click plays instead.
    QTest::mouseClick(&mini, Qt::LeftButton);
    EXPECT_EQ(shownBoxes().size(), 1);
    EXPECT_GE(mini.player()->valueById(ZuAudioFilePlayer::PlayId)->value(), 0.5);
}

TEST_F(MiniPlayerTest, TheFileMenuRemovesOnlyALoadedFile)
{
    ZuAudioFileMiniPlayer mini(wave("menu.wav"), nullptr, nullptr);
    mini.resize(100, 20);
    mini.contextMenuMode = true;
    mini.clickLocates = true;
    QList<bool> removeEnabled;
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

} // namespace
