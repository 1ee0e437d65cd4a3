// Gradient frames with their shared defaults and track colours, the folder
// header and the zoom scroll bar.
#include "controls/controltestkit.h"
#include "controls/zufolderlistview.h"
#include "controls/zugradientframe.h"
#include "controls/zuzoomscrollbar.h"
#include "framework/zunode.h"
#include "support/testnodes.h"
#include "support/testwait.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

// Puts the two outer colours into one list, so that a single comparison covers both and a failure
// shows both.
QList<QColor> pair(const ZuGradientFrame& frame)
{
    return {frame.colors().top, frame.colors().bottom};
}

} // namespace

TEST(ZuGradientFrame, DefaultsApplyToFramesMadeLater)
{
    // The defaults are shared by all frames, so the built-in set is remembered here and put back
    // at the end. These checks also rely on earlier tests in the same process having left the
    // defaults alone.
    const ZuGradientFrame::Colors builtIn = ZuGradientFrame::gradientColors();
    EXPECT_EQ(builtIn.top, QColor(Qt::white));
    EXPECT_EQ(builtIn.middle, QColor(240, 240, 240));
    EXPECT_EQ(builtIn.bottom, QColor(225, 225, 225));
    EXPECT_DOUBLE_EQ(builtIn.middleStop, 0.5);

    // This frame is made before the change and must keep the old colours, so a frame takes the
    // defaults when it is constructed.
    ZuGradientFrame early;
    ZuGradientFrame::setGradientColors(QColor(90, 90, 90), QColor(50, 50, 50), QColor(5, 6, 10), 0.8);
    ZuGradientFrame late;
    EXPECT_EQ(early.colors().top, QColor(Qt::white));
    EXPECT_EQ(early.colors().bottom, QColor(225, 225, 225));
    EXPECT_EQ(late.colors().middle, QColor(50, 50, 50));
    EXPECT_DOUBLE_EQ(late.colors().middleStop, 0.8);
    EXPECT_EQ(late.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(late.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    // Painted: the top colour at the top, the bottom colour from half the height on.
    late.resize(40, 60);
    const QImage image = grabImage(&late);
    EXPECT_TRUE(near(image.pixelColor(20, 0), QColor(90, 90, 90), 3));
    EXPECT_EQ(image.pixelColor(20, 45), QColor(5, 6, 10));
    // Without this, frames made by later tests in the same run would start with the dark colours.
    ZuGradientFrame::setGradientColors(builtIn.top, builtIn.middle, builtIn.bottom, builtIn.middleStop);
}

TEST(ZuGradientFrame, TrackColoursStepPerTrack)
{
    // The bottom colour is 32 below the top one on every channel. The stronger channel moves from
    // red to green to blue, and after three steps the round begins again 16 brighter: (64, 48, 48)
    // becomes (80, 64, 64).
    const struct
    {
        QColor a;
        QColor b;
    } steps[] = {
        {{64, 48, 48}, {32, 16, 16}},
        {{48, 64, 48}, {16, 32, 16}},
        {{48, 48, 64}, {16, 16, 32}},
        {{80, 64, 64}, {48, 32, 32}},
        {{64, 80, 64}, {32, 48, 32}},
    };
    ZuGradientFrame frame;
    for (int i = 0; i < int(std::size(steps)); ++i) {
        // The current pair is shared state: true starts the sequence again at its first pair,
        // false moves one step on. The step has to come before the pair is applied to the frame.
        nextTrackColors(i == 0);
        applyTrackColors(&frame);
        EXPECT_EQ(pair(frame), (QList<QColor>{steps[i].a, steps[i].b})) << i;
    }
    // The middle is the channel-wise average at stop 0.5.
    EXPECT_EQ(frame.colors().middle, QColor(48, 64, 48));
    EXPECT_DOUBLE_EQ(frame.colors().middleStop, 0.5);
    // A null frame is accepted and ignored.
    applyTrackColors(nullptr);

    // Channels stop at 255.
    nextTrackColors(true);
    // Sixty steps are twenty rounds of 16, which would take red from 64 to 384. QColor turns
    // invalid when given a channel above 255, so the validity check catches a missing limit.
    for (int i = 0; i < 60; ++i)
        nextTrackColors(false);
    applyTrackColors(&frame);
    EXPECT_LE(frame.colors().top.red(), 255);
    EXPECT_TRUE(frame.colors().top.isValid());
}

TEST(ZuFolderListView, IconSquareAndNameBesideIt)
{
    NodePtr<ZuNode> node(new ZuNode("ZuMediaTrack"));
    node->setName("Drums");
    ZuFolderListView view(node.get(), nullptr);
    EXPECT_NE(qobject_cast<ZuGradientFrame*>(&view), nullptr);
    EXPECT_EQ(view.nameText(), "Drums");
    EXPECT_EQ(view.nameLabel()->font().family(), "Verdana");
    EXPECT_EQ(view.nameLabel()->font().pointSize(), 11);
    // The icon is a square as high as the view, 40 pixels. The name starts 3 pixels after it, at
    // 43, and takes the remaining 248 - 43 = 205.
    view.resize(248, 40);
    view.show();
    EXPECT_EQ(view.iconLabel()->geometry(), QRect(0, 0, 40, 40));
    EXPECT_EQ(view.nameLabel()->geometry(), QRect(43, 0, 205, 40));
}

TEST(ZuZoomScrollBar, ButtonsInsideTheArrows)
{
    ZuZoomScrollBar horizontal(Qt::Horizontal);
    // Arrows and buttons are squares as long as the bar is thick. Zoom out follows the first arrow
    // at 17, and zoom in sits before the last one at 200 - 17 - 17 = 166. The vertical bar below
    // works the same way along its height: 150 - 34 = 116.
    horizontal.resize(200, 17);
    horizontal.show();
    EXPECT_EQ(horizontal.zoomInButton()->geometry(), QRect(166, 0, 17, 17));
    EXPECT_EQ(horizontal.zoomOutButton()->geometry(), QRect(17, 0, 17, 17));
    EXPECT_EQ(horizontal.zoomInButton()->text(), "+");
    EXPECT_EQ(horizontal.zoomOutButton()->text(), "-");

    ZuZoomScrollBar vertical(Qt::Vertical);
    vertical.resize(17, 150);
    vertical.show();
    EXPECT_EQ(vertical.zoomInButton()->geometry(), QRect(0, 116, 17, 17));
    EXPECT_EQ(vertical.zoomOutButton()->geometry(), QRect(0, 17, 17, 17));

    QSignalSpy zoomOut(&vertical, &ZuZoomScrollBar::zoomOutPressed);
    QTest::mouseClick(vertical.zoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(zoomOut.count(), 1);
}

TEST(ZuZoomScrollBar, HeldPlusRepeats)
{
    ZuZoomScrollBar bar(Qt::Horizontal);
    bar.resize(200, 17);
    bar.show();
    QSignalSpy zoomIn(&bar, &ZuZoomScrollBar::zoomInPressed);
    QPushButton* plus = bar.zoomInButton();
    EXPECT_TRUE(plus->autoRepeat());
    EXPECT_FALSE(plus->isDefault());
    // The button is pressed and not released, so any signal after the first has to come from
    // auto-repeat.
    QTest::mousePress(plus, Qt::LeftButton);
    // The repeats depend on a timer, so the test waits for at least three instead of an exact
    // number.
    EXPECT_TRUE(spinUntil([&] { return zoomIn.count() >= 3; }));
    QTest::mouseRelease(plus, Qt::LeftButton);
}
