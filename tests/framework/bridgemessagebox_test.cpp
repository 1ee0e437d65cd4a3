// A parentless message box places itself over its anchor widget, and is
// the dialog of the anchor's window for the window system when that window
// is the program's own.
#include "framework/bridgemessagebox.h"
#include "platform/nativewindowhandle.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {
// Allowed distance in pixels between two centres on one axis. The test adds one more for a frame
// of odd size, whose centre falls between two pixels.
constexpr int kTolerance = 2;

// Uses the frame rather than the client area, so a title bar counts towards the centre.
QPoint centreOf(const QWidget& w)
{
    return w.frameGeometry().center();
}
} // namespace

TEST(BridgeMessageBox, CentresOverTheAnchorOrTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchorWindow;
    anchorWindow.setGeometry(screen.left() + 40, screen.top() + 60, 600, 400);
    anchorWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchorWindow));

    // The anchor's centre is taken after the window was exposed, when its frame is known. Without
    // an anchor the box goes to the middle of the screen's available area.
    const struct { QWidget* anchor; QPoint centre; } cases[] = {
        {&anchorWindow, centreOf(anchorWindow)},
        {nullptr, screen.center()},
    };
    for (const auto& c : cases) {
        BridgeMessageBox box(c.anchor);
        EXPECT_EQ(box.parentWidget(), nullptr);
        box.setText("Centred");
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(box.windowHandle()->transientParent(), c.anchor ? anchorWindow.windowHandle() : nullptr);
        const QPoint d = centreOf(box) - c.centre;
        EXPECT_LE(qAbs(d.x()), kTolerance + box.frameGeometry().width() % 2);
        EXPECT_LE(qAbs(d.y()), kTolerance + box.frameGeometry().height() % 2);
        // The box's own centring must not leave it marked as explicitly moved, the mark Qt sets
        // for a position the program chose.
        EXPECT_FALSE(box.testAttribute(Qt::WA_Moved));
        box.hide();
    }
}

// A window a host embeds is no window the box can belong to.
TEST(BridgeMessageBox, BelongsToNoEmbeddedWindow)
{
    QWidget embedded;
    embedded.setGeometry(40, 60, 400, 300);
    embedded.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&embedded));
    // Nothing is embedded for real: the property alone marks the window. It is set after show
    // because the window handle exists only from then on.
    embedded.windowHandle()->setProperty(kEmbeddedParentProperty, QVariant::fromValue(WId(1)));
    // The anchor is a child widget while the property sits on its window, so the box has to look
    // at the anchor's window, not at the anchor.
    QWidget inside(&embedded);
    BridgeMessageBox box(&inside);
    box.setText("Over a host's window");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowHandle()->transientParent(), nullptr);
}

TEST(BridgeMessageBox, KeepsAPositionTheProgramChose)
{
    QWidget anchorWindow;
    anchorWindow.setGeometry(100, 100, 500, 300);
    anchorWindow.show();
    BridgeMessageBox box(&anchorWindow);
    box.setText("Placed");
    box.move(7, 9);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.pos(), QPoint(7, 9));
}

TEST(BridgeMessageBox, ToleratesAnAnchorThatIsGone)
{
    auto* anchor = new QWidget;
    BridgeMessageBox box(anchor);
    delete anchor;
    // The box must see the deletion and answer null instead of keeping a dangling pointer; showing
    // it afterwards still has to work.
    EXPECT_EQ(box.anchor(), nullptr);
    box.setText("Orphan");
    box.show();
    EXPECT_TRUE(box.isVisible());
}
