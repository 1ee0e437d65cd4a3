// Skin panels: reading skin files through the cache, finding the named panel,
// leaving the panel untouched on unreadable skins, building twice, and the
// proportional scaling pass.
#include "controls/qguilabel.h"
#include "controls/skinpanelkit.h"
#include "controls/zuguipanel.h"
#include "controls/zuguipanelitem.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

// A skin whose one panel nests its item as deep as asked: the document
// element, "ZuGuiPanel" and "object" take three levels.
QByteArray nestedSkin(int depth)
{
    // The item itself is the fourth level, so the groups make up the rest: a depth of 257 needs
    // 253 of them. A depth below 4 still gives four levels, because repeated() returns an empty
    // array for counts below 1.
    const int groups = depth - 4;
    return "<xml><ZuGuiPanel><object name=\"deep\">" + QByteArray("<g>").repeated(groups)
           + "<item type=\"QGuiOnOffButton\" width=\"20\" height=\"10\"/>" + QByteArray("</g>").repeated(groups)
           + "</object></ZuGuiPanel></xml>";
}

// One panel sits inside a group and the other directly under the panel element, so both ways of
// finding a name are covered. Neither has items, which is why a build from this skin ends with a
// design size of 0 x 0.
const QByteArray kSkin = "<xml><ZuGuiPanel><group><object name=\"transport\"/></group>"
                         "<object name=\"mixer\"/></ZuGuiPanel></xml>";

// A failed assertion leaves this helper but not the test that called it. The file is closed, and
// its content written out, when the local QFile goes.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(ZuGuiPanel, StartsHiddenWithoutDesignSize)
{
    ZuGuiPanel panel(nullptr);
    EXPECT_FALSE(panel.isVisible());
    // The size of a default QSize, which is invalid. It tells a panel that was never built from
    // one built without items, whose size is 0 x 0.
    EXPECT_EQ(panel.designSize(), QSize(-1, -1));
    EXPECT_EQ(panel.handler(), nullptr);
    EXPECT_EQ(static_cast<ZuObject&>(panel).name(), QStringLiteral("ZuGuiPanel"));
}

TEST(ZuGuiPanel, BuildsNamedPanelsFromSkinText)
{
    struct Case {
        const char* label;
        QByteArray skin;
        QString panelName;
        // The return value of the build. It is kept apart from the next field because a wrong name
        // in a readable skin fails and still changes the panel.
        bool built;
        bool touched; // size fixed and shown although the name is missing
    };
    const Case cases[] = {
        {"panel at any depth", kSkin, "transport", true, true},
        {"second panel", kSkin, "mixer", true, true},
        {"names compare exactly", kSkin, "Mixer", false, true},
        {"empty text", QByteArray(), "mixer", false, false},
        {"not xml", "<xml><ZuGuiPanel>", "mixer", false, false},
        {"no panel element", "<xml><object name=\"mixer\"/></xml>", "mixer", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new panel for each case, so that a size or visibility left by an earlier build can't
        // pass for the result of this one.
        ZuGuiPanel panel(nullptr);
        EXPECT_EQ(panel.buildFromSkin(c.skin, c.panelName, true), c.built);
        EXPECT_EQ(panel.isVisible(), c.touched);
        EXPECT_EQ(panel.designSize(), c.touched ? QSize(0, 0) : QSize(-1, -1));
    }
    // With the last argument false the build succeeds but leaves the panel hidden.
    ZuGuiPanel hidden(nullptr);
    EXPECT_TRUE(hidden.buildFromSkin(kSkin, "mixer", false));
    EXPECT_FALSE(hidden.isVisible());
}

TEST(ZuGuiPanel, FirstSkinFileIsCachedUntilReleased)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("first.xml");
    const QString second = dir.filePath("second.xml");
    writeFile(first, kSkin);
    writeFile(second, kSkin);
    // The cache is shared by all panels and outlives them, so a skin read by an earlier test would
    // already hold the place of the first file.
    ZuGuiPanel::releaseSkinCache();

    ZuGuiPanel panel(nullptr);
    // Failed reads come first on purpose. If a missing file or an empty path took the cache, the
    // first good file would not be kept, and the build after its removal would fail.
    EXPECT_FALSE(panel.buildFromFile(dir.filePath("missing.xml"), "mixer", false));
    EXPECT_FALSE(panel.buildFromFile(QString(), "mixer", false));
    EXPECT_TRUE(panel.buildFromFile(first, "mixer", false));
    EXPECT_TRUE(panel.buildFromFile(second, "mixer", false));

    // The first file is served from the cache, the second read each time.
    QFile::remove(first);
    // The new content has no "mixer". A cached copy would still find it, so the failure below
    // shows that this file is read again.
    writeFile(second, "<xml><ZuGuiPanel/></xml>");
    EXPECT_TRUE(panel.buildFromFile(first, "mixer", false));
    EXPECT_FALSE(panel.buildFromFile(second, "mixer", false));

    ZuGuiPanel::releaseSkinCache();
    // The file was deleted above, so without the cache there is nothing left to build from.
    EXPECT_FALSE(panel.buildFromFile(first, "mixer", false));
    ZuGuiPanel::releaseSkinCache();
}

TEST(ZuGuiPanel, ImagePathNamesTheResource)
{
    EXPECT_EQ(imagePath("loxskin1.xml"), QStringLiteral(":/images/loxskin1.xml"));
    // The name is simply put behind the folder and not checked, so an empty name gives the folder
    // itself.
    EXPECT_EQ(imagePath(QString()), QStringLiteral(":/images/"));
}

TEST(ZuGuiPanel, TextThatIsNoSkinLeavesThePanelUntouched)
{
    ZuGuiPanel::releaseSkinCache();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString skinPath = bundledSkinPath();
    ZuGuiPanel panel(nullptr);
    // The panel is filled from the real skin first, so there are widgets, a size and a hidden
    // state that a failing build could spoil.
    ASSERT_TRUE(panel.buildFromFile(skinPath, "audiochannel", false));
    // The pointers are compared later, not just their number, so widgets that were deleted and
    // built again would be noticed.
    const QList<QWidget*> before = panel.itemWidgets();
    ASSERT_EQ(before.size(), 10); // no picker without an owner

    struct Case {
        const char* label;
        QByteArray skin;
        const char* file; // read from disk instead when set
    };
    // The panel element has to be a direct child of the document element, so one more level around
    // it makes the text no skin. The objects below it may be nested, down to the limit that the
    // last row exceeds by one.
    const Case cases[] = {
        {"unreadable file", {}, "missing.xml"},
        {"empty file", {}, "empty.xml"},
        {"empty text", {}, nullptr},
        {"broken xml", "<xml><ZuGuiPanel><object name=\"deep\">", nullptr},
        {"no document element", "<?xml version=\"1.0\"?>", nullptr},
        {"no panel element", "<xml><object name=\"deep\"/></xml>", nullptr},
        {"panel element deeper down", "<xml><a><ZuGuiPanel><object name=\"deep\"/></ZuGuiPanel></a></xml>", nullptr},
        {"nested deeper than 256", nestedSkin(257), nullptr},
    };
    // An empty file that exists, as opposed to the missing one: it can be opened but holds nothing
    // to parse.
    QFile empty(dir.filePath("empty.xml"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The build is asked to show the panel. As it stays hidden, the failure must come before
        // that step.
        const bool built = c.file ? panel.buildFromFile(dir.filePath(c.file), "deep", true)
                                  : panel.buildFromSkin(c.skin, "deep", true);
        EXPECT_FALSE(built);
        EXPECT_EQ(panel.itemWidgets(), before);
        EXPECT_EQ(panel.designSize(), QSize(248, 40));
        EXPECT_FALSE(panel.isVisible());
    }

    // 256 levels are still a skin.
    ZuGuiPanel deep(nullptr);
    EXPECT_TRUE(deep.buildFromSkin(nestedSkin(256), "deep", false));
    EXPECT_EQ(deep.itemWidgets().size(), 1);
    // The single item is 20 x 10 and sets the size of the panel, which shows that the innermost
    // element was really read.
    EXPECT_EQ(deep.designSize(), QSize(20, 10));
    ZuGuiPanel::releaseSkinCache();
}

TEST(ZuGuiPanel, MissingPanelNameStillFixesTheSizeAndShows)
{
    ZuGuiPanel::releaseSkinCache();
    ZuGuiPanel panel(nullptr);
    ASSERT_TRUE(panel.buildFromFile(bundledSkinPath(), "audiochannel", false));
    // Here the skin is fine and just the name is unknown. Unlike with an unreadable skin, the
    // build goes on far enough to drop the old records, fix the size and show the panel.
    EXPECT_FALSE(panel.buildFromFile(bundledSkinPath(), "nochannel", true));
    // The records go; the widgets of the first build stay and keep the size.
    EXPECT_TRUE(panel.itemWidgets().isEmpty());
    // The label of the first build is still a child of the panel, although itemWidgets() no longer
    // lists it.
    EXPECT_EQ(panel.findChildren<QGuiLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(panel.designSize(), QSize(248, 40));
    EXPECT_TRUE(panel.isVisible());
    ZuGuiPanel::releaseSkinCache();
}

TEST(ZuGuiPanel, BuildingTwiceAddsASecondSet)
{
    ZuGuiPanel::releaseSkinCache();
    ZuGuiPanel panel(nullptr);
    ASSERT_TRUE(panel.buildFromFile(bundledSkinPath(), "audiochannel", true));
    // A QPointer becomes null when its widget is deleted, so the loop below can tell a widget that
    // was kept from one that is gone. A plain pointer would dangle.
    QList<QPointer<QWidget>> first;
    for (QWidget* widget : panel.itemWidgets())
        first.append(widget);
    ASSERT_TRUE(panel.buildFromFile(bundledSkinPath(), "audiochannel", true));
    const QList<QWidget*> second = panel.itemWidgets();
    ASSERT_EQ(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i) {
        ASSERT_FALSE(first[i].isNull());
        EXPECT_NE(first[i].data(), second[i]);
        // The second set lies exactly on top of the first.
        EXPECT_EQ(first[i]->geometry(), second[i]->geometry());
    }
    // Counting the direct children shows that the first set is still there in full and that
    // nothing else was added.
    EXPECT_EQ(panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 2 * first.size());
    EXPECT_EQ(panel.designSize(), QSize(248, 40));
    ZuGuiPanel::releaseSkinCache();
}

TEST(ZuGuiPanel, ScalingSwitchedOnScalesOncePerBuild)
{
    ZuGuiPanel::releaseSkinCache();
    ZuGuiPanel panel(nullptr);
    ASSERT_TRUE(panel.buildFromFile(bundledSkinPath(), "audiochannel", true));
    const QList<QWidget*> widgets = panel.itemWidgets();
    // The geometries as the build recorded them, the base for all the numbers below.
    const QList<QRect> recorded = panel.itemGeometries();

    // Off, as everywhere in the program: a bigger panel moves nothing.
    EXPECT_FALSE(panel.scaleContents());
    panel.setFixedSize(496, 100);
    for (int i = 0; i < widgets.size(); ++i)
        EXPECT_EQ(widgets[i]->geometry(), recorded[i]);
    EXPECT_FALSE(panel.isScaled());
    EXPECT_EQ(panel.scale(), 1.0);

    // On: one factor for both sides, the smaller one (496 / 248 = 2, 100 / 40 = 2.5).
    panel.setScaleContents(true);
    // The panel already has this size, so Qt sends no resize event and nothing is scaled yet. The
    // next line changes the height by one pixel to cause the event; 101 / 40 is still more than 2,
    // so the width decides.
    panel.setFixedSize(496, 100);
    panel.setFixedSize(496, 101);
    EXPECT_TRUE(panel.isScaled());
    EXPECT_EQ(panel.scale(), 2.0);
    // Looks the method up by its signature in the meta-object, so widgets of unrelated classes can
    // offer it without a common base. It has to be known to the meta-object system, as a slot for
    // example.
    const auto hasScaleControl = [](QWidget* widget) {
        return widget->metaObject()->indexOfMethod("scaleControl(double,double)") >= 0;
    };
    for (int i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(widgets[i]->metaObject()->className());
        const QRect r = recorded[i];
        // Widgets that scale themselves grow; the others only move.
        const QSize size = hasScaleControl(widgets[i]) ? r.size() * 2 : r.size();
        // The position is doubled for each widget, the size just for those that have scaleControl.
        EXPECT_EQ(widgets[i]->geometry(), QRect(r.topLeft() * 2, size));
    }
    EXPECT_TRUE(hasScaleControl(widgets[0]));
    EXPECT_FALSE(hasScaleControl(itemsOfType<QGuiLabel>(panel).first()));

    // Only a build allows the next pass.
    panel.setFixedSize(744, 120);
    EXPECT_EQ(widgets[0]->geometry(), QRect(0, 0, 496, 80));
    EXPECT_EQ(panel.scale(), 2.0);

    // Scaling by (1, 1) gives the widgets their own images again.
    for (int i = 0; i < widgets.size(); ++i) {
        if (!hasScaleControl(widgets[i]))
            continue;
        // The factor counts from the widget's own size and not from the present one: after a scale
        // of 2, calling it with 1.0 has to give the recorded size again. The widget lives in this
        // thread, so the call is done when invokeMethod returns.
        ASSERT_TRUE(QMetaObject::invokeMethod(widgets[i], "scaleControl", Q_ARG(double, 1.0), Q_ARG(double, 1.0)));
        EXPECT_EQ(widgets[i]->size(), recorded[i].size()) << widgets[i]->metaObject()->className();
    }
    ZuGuiPanel::releaseSkinCache();
}
