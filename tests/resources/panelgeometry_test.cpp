// The skin's layout: the channel strips and the mixer strip place their
// items where the track list and the mixer expect them, every item inside
// its strip, and the tool strips' buttons inside the tool bar image.
#include "resources/skinfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The x and y are in the panel's own coordinates, as the skin writes them, before any strip offset
// is added.
struct Placed {
    const char* value; // "" for the colour picker
    int x;
    int y;
};

// The order of the items matters: the first test compares them with the skin's items index by
// index, so the rows follow the skin's document order.
struct StripPanel {
    const char* name;
    std::vector<Placed> items;
    // Only the bounds test adds this. With the offset of 4, the midichannel "Record" at x 198
    // lands at 202, where audiochannel has its own.
    QPoint offset; // where the strip puts the panel
    QSize strip;
};

// Sizes are width by height in pixels. A rectangle of 248 by 40 at the origin covers x 0 to 247
// and y 0 to 39.
const QSize kTrackStrip(248, 40);
const QSize kMixerStrip(50, 297);
const QSize kToolStrip(968, 34);

const std::vector<StripPanel> kStrips = {
    {"audiochannel",
     {{"Select", 0, 0},
      {"MeterLeft", 5, 5},
      {"MeterRight", 5, 10},
      {"Volume", 0, 1},
      {"Pan", 164, 4},
      {"Mute", 160, 19},
      {"Solo", 181, 19},
      {"Record", 202, 19},
      {"Input", 223, 19},
      {"Name", 2, 21},
      {"", 214, 4}},
     QPoint(0, 0), kTrackStrip},
    {"midichannel",
     {{"Volume", 0, 1},
      {"Pan", 160, 4},
      {"Mute", 154, 19},
      {"Record", 198, 19},
      {"Input", 219, 19},
      {"Name", 2, 21},
      {"", 210, 4}},
     QPoint(4, 0), kTrackStrip},
    {"audiomixerchannel",
     {{"Select", 0, 0},
      {"Volume", 0, 73},
      {"Pan", 3, 60},
      {"MeterLeft", 34, 87},
      {"MeterRight", 39, 87},
      {"Mute", 2, 21},
      {"Solo", 28, 21},
      {"Name", 1, 260},
      {"", 1, 280}},
     QPoint(0, 0), kMixerStrip},
};

// Tool strips: the panel covers the tool bar image at (0, 0).
const char* const kToolStripPanels[] = {"usertoolbox", "project", "buddies", "chat",
                                        "covatransport", "covatransportsync", "covatransportviews"};

// Unlike the strip rows, these are looked up by panel and value, so their order is free and items
// without a row are not compared.
struct Fixed {
    const char* panel;
    const char* value;
    int x;
    int y;
};

// Positions the tab views give for their tool strips.
const Fixed kToolStripPositions[] = {
    {"usertoolbox", "Login", 5, 2},           {"usertoolbox", "Logout", 95, 2},
    {"usertoolbox", "ForgetUserPassword", 185, 2}, {"usertoolbox", "CreateUser", 275, 2},
    {"usertoolbox", "DeleteUser", 920, 2},    {"project", "CreateProject", 5, 2},
    {"project", "DeleteProject", 95, 2},      {"project", "DownloadProject", 185, 2},
    {"project", "UploadProject", 275, 2},     {"project", "SaveProject", 365, 2},
    {"project", "LoadProject", 455, 2},       {"buddies", "BuddyState", 0, 2},
    {"buddies", "SearchBuddies", 95, 2},      {"buddies", "InviteBuddy", 545, 2},
    {"chat", "ChatBuddies", 185, 2},
};

// A missing panel is recorded as a failure but does not stop the test: a null element has no
// descendants, so the caller gets an empty list.
QVector<QDomElement> itemsOf(const QDomElement& root, const char* panel)
{
    const QDomElement object = skintest::panelObject(root, QLatin1String(panel));
    EXPECT_FALSE(object.isNull()) << panel;
    return skintest::elements(object, QStringLiteral("item"));
}

// The first item in document order wins when several share a value; a null element means that none
// has it.
QDomElement itemBound(const QDomElement& root, const char* panel, const char* value)
{
    for (const QDomElement& item : itemsOf(root, panel))
        if (item.attribute(QStringLiteral("value")) == QLatin1String(value))
            return item;
    return QDomElement();
}

} // namespace

TEST(PanelGeometry, StripItemsSitWhereTheStripsExpectThem)
{
    const QDomElement root = skintest::loadedSkin();
    for (const StripPanel& strip : kStrips) {
        SCOPED_TRACE(strip.name);
        const QVector<QDomElement> items = itemsOf(root, strip.name);
        // The counts must agree before the loop indexes both lists by the same i. A mismatch ends
        // the whole test, so later strips are not compared.
        ASSERT_EQ(items.size(), int(strip.items.size()));
        for (size_t i = 0; i < strip.items.size(); ++i) {
            const Placed& expected = strip.items[i];
            const QDomElement& item = items.at(int(i));
            SCOPED_TRACE(expected.value);
            EXPECT_EQ(item.attribute(QStringLiteral("value")), QLatin1String(expected.value));
            // A missing x reads as 0 here, the same default that itemRect uses for the position.
            EXPECT_EQ(item.attribute(QStringLiteral("x")).toInt(), expected.x);
            EXPECT_EQ(item.attribute(QStringLiteral("y")).toInt(), expected.y);
        }
    }
}

TEST(PanelGeometry, EveryStripItemLiesInsideItsStrip)
{
    const QDomElement root = skintest::loadedSkin();
    for (const StripPanel& strip : kStrips) {
        SCOPED_TRACE(strip.name);
        const QRect bounds(QPoint(0, 0), strip.strip);
        for (const QDomElement& item : itemsOf(root, strip.name)) {
            const QRect rect = skintest::itemRect(root, item);
            SCOPED_TRACE(item.attribute(QStringLiteral("type")).toStdString() + " "
                         + item.attribute(QStringLiteral("value")).toStdString());
            // Besides unmeasured types this catches items whose image is missing, because a size
            // of 0 by 0 gives a rectangle that is not valid.
            ASSERT_TRUE(rect.isValid());
            // The item's rectangle is moved from panel to strip coordinates first: the midichannel
            // "Input" at x 219 is tested at 223.
            EXPECT_TRUE(bounds.contains(rect.translated(strip.offset)));
        }
    }
}

TEST(PanelGeometry, StripBackgroundsCoverTheirStrips)
{
    // The "Select" button is the strip's background, under everything else.
    const QDomElement root = skintest::loadedSkin();
    // The midichannel panel has no row here because its expected items include no "Select".
    const std::pair<const char*, QSize> selects[] = {{"audiochannel", kTrackStrip},
                                                     {"audiomixerchannel", kMixerStrip}};
    for (const auto& [panel, strip] : selects) {
        SCOPED_TRACE(panel);
        const QVector<QDomElement> items = itemsOf(root, panel);
        // The list must hold something before first() is used below.
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.first().attribute(QStringLiteral("value")), QStringLiteral("Select"));
        // Equality is stricter than containment: the background has to start at the strip's corner
        // and have exactly its size.
        EXPECT_EQ(skintest::itemRect(root, items.first()), QRect(QPoint(0, 0), strip));
    }
}

TEST(PanelGeometry, ToolStripButtonsSitWhereTheTabViewsExpectThem)
{
    const QDomElement root = skintest::loadedSkin();
    for (const Fixed& f : kToolStripPositions) {
        SCOPED_TRACE(std::string(f.panel) + " " + f.value);
        const QDomElement item = itemBound(root, f.panel, f.value);
        // Without this stop a null item would read as position 0, 0 and give misleading mismatches
        // below.
        ASSERT_FALSE(item.isNull());
        EXPECT_EQ(item.attribute(QStringLiteral("x")).toInt(), f.x);
        EXPECT_EQ(item.attribute(QStringLiteral("y")).toInt(), f.y);
    }
}

TEST(PanelGeometry, ToolStripPanelsFitTheToolBar)
{
    const QDomElement root = skintest::loadedSkin();
    const QRect bounds(QPoint(0, 0), kToolStrip);
    // The three covatransport panels have no rows in kToolStripPositions, so here their items are
    // checked for fit and overlap, not for exact positions.
    for (const char* panel : kToolStripPanels) {
        SCOPED_TRACE(panel);
        const QVector<QDomElement> items = itemsOf(root, panel);
        // An empty panel would pass the loop below without a single check, so it has to fail here.
        EXPECT_FALSE(items.isEmpty());
        // Starts afresh for each panel. Every rectangle is compared with those before it, which
        // tests each pair once.
        QVector<QRect> placed;
        for (const QDomElement& item : items) {
            const QRect rect = skintest::itemRect(root, item);
            SCOPED_TRACE(item.attribute(QStringLiteral("value")).toStdString());
            ASSERT_TRUE(rect.isValid());
            EXPECT_TRUE(bounds.contains(rect));
            // Rectangles intersect only when they share a pixel, so touching buttons pass. With
            // "CreateProject" at x 5 and "DeleteProject" at 95, the first may be 90 pixels wide,
            // covering 5 to 94.
            for (const QRect& other : placed)
                EXPECT_FALSE(rect.intersects(other)) << "buttons stand apart";
            placed.append(rect);
        }
    }
}
