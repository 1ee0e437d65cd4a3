// The item painter: what the client steers, the selection and background
// fills, the text box and its shortening, and the size hints.
#include "views/izuitemdelegateclient.h"
#include "views/zuitemdelegate.h"
#include "views/zutableitem.h"
#include "views/zutablemodel.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Test images start out in this colour, so a pixel that still has it was not painted. The four
// colours differ from one another, which lets a single pixel tell a selection fill from a cell
// fill, text or bare ground.
const QColor kUntouched(1, 2, 3);
const QColor kSelection(47, 56, 65);
const QColor kCellColor(20, 120, 20);
const QColor kTextColor(255, 255, 255);
constexpr int kImageWidth = 300;
constexpr int kImageHeight = 40;

// Records what it is asked; the answers are set by the test.
class RecordingClient : public IZuItemDelegateClient
{
public:
    // With the answer true the delegate is to stop here: ClientPaintingTheWholeCell expects this
    // to be the one call logged.
    bool paintItem(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        m_calls.append(QStringLiteral("paintItem"));
        return m_paintsItem;
    }
    // The answer is the indent that moves the left edge of the text box. The painter kept here is
    // a local of paintCell and is gone once that returns, so a test may compare the pointer with
    // null but must not use it.
    int paintDecoration(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        m_calls.append(QStringLiteral("paintDecoration"));
        m_decorationPainter = painter;
        return m_indent;
    }
    bool drawsText(int row, int column) override
    {
        m_calls.append(QStringLiteral("drawsText %1 %2").arg(row).arg(column));
        return m_drawsText;
    }
    bool drawsBackground(int row, int column) override
    {
        m_calls.append(QStringLiteral("drawsBackground %1 %2").arg(row).arg(column));
        return m_drawsBackground;
    }
    int rightMargin(const QModelIndex&) override
    {
        m_calls.append(QStringLiteral("rightMargin"));
        return m_margin;
    }

    // Grows with every question in the order asked and is not emptied between paints. A test that
    // paints in a loop has to clear it, or a call logged by an earlier case would satisfy the
    // check of a later one.
    QStringList m_calls;
    QPainter* m_decorationPainter = nullptr;
    bool m_paintsItem = false;
    bool m_drawsText = true;
    bool m_drawsBackground = true;
    int m_indent = 0;
    int m_margin = 0;
};

// A size in pixels keeps the text's extent independent of the screen's resolution, which the tests
// that count pixels rely on.
QFont cellFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    return font;
}

// Paints one cell on a fresh image filled with kUntouched, so nothing carries over from one call
// to the next. The image is larger than most of the cells painted, which lets a test see fills
// that spill over the cell's edges.
QImage paintCell(ZuItemDelegate& delegate, const QModelIndex& index, const QRect& rect, bool selected)
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_ARGB32);
    image.fill(kUntouched);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = rect;
    option.font = cellFont();
    option.state = selected ? QStyle::State_Selected | QStyle::State_Enabled : QStyle::State_Enabled;
    delegate.paint(&painter, option, index);
    // Ends painting before the image is handed out, so no painter is still active on it.
    painter.end();
    return image;
}

// fromRgb drops the alpha and gives an opaque colour, so the result compares equal to the opaque
// constants above.
QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

// The columns a colour other than the cell's and the untouched one shows up
// in: where text was drawn. Empty when none.
QPair<int, int> textColumns(const QImage& image)
{
    // Columns are walked from left to right, so the first hit is the leftmost column and the last
    // hit the rightmost; one pixel is enough to count a column. Blended glyph edges count too, and
    // so would the selection colour: measure text on unselected cells. With nothing found both
    // stay -1.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor seen = pixel(image, x, y);
            if (seen != kCellColor && seen != kUntouched) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// One row of three coloured cells.
class ItemDelegateTest : public ::testing::Test
{
protected:
    // Every test starts from the same row: items at (0, 0) to (0, 2), alike in text, colours and
    // alignment. Tests change single items through itemAt.
    void SetUp() override
    {
        for (int column = 0; column < 3; ++column) {
            auto* item = new ZuTableItem(nullptr);
            item->setText(QStringLiteral("cell"));
            item->setBackgroundColor(kCellColor);
            item->setForegroundColor(kTextColor);
            item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_model.addItem(item, column);
        }
        m_delegate.setSelectionColor(kSelection);
    }

    ZuTableItem* itemAt(int column) { return m_model.item(0, column); }

    // The delegate is given the address of m_client, so the client is declared before it: members
    // are built in this order and destroyed in reverse, and the client outlives the delegate.
    ZuTableModel m_model{nullptr, nullptr, 3};
    RecordingClient m_client;
    ZuItemDelegate m_delegate{nullptr, &m_client};
};

TEST_F(ItemDelegateTest, ClientPaintingTheWholeCell)
{
    m_client.m_paintsItem = true;
    // The cell is painted as selected on purpose: a delegate that went on after paintItem would
    // leave the selection colour at (60, 10), and textColumns would report it as well.
    const QImage image = paintCell(m_delegate, m_model.index(0, 1), QRect(50, 0, 100, 20), true);
    EXPECT_EQ(m_client.m_calls, QStringList{QStringLiteral("paintItem")});
    EXPECT_EQ(textColumns(image).first, -1);
    EXPECT_EQ(pixel(image, 60, 10), kUntouched);
}

TEST_F(ItemDelegateTest, NothingWithoutClient)
{
    // setSelectionColor is not called on this delegate, so the last check sees the colour it is
    // constructed with.
    ZuItemDelegate bare(nullptr, nullptr);
    const QImage image = paintCell(bare, m_model.index(0, 0), QRect(50, 0, 100, 20), true);
    EXPECT_EQ(textColumns(image).first, -1);
    EXPECT_EQ(pixel(image, 60, 10), kUntouched);
    EXPECT_EQ(bare.selectionColor(), QColor(200, 0, 0));
}

TEST_F(ItemDelegateTest, Fills)
{
    // Without text, each pixel read at mid height shows a fill and never a glyph.
    m_client.m_drawsText = false;
    struct Case
    {
        const char* what;
        int column;
        bool selected;
        bool drawsBackground;
        // x: colour expected at mid height
        std::vector<std::pair<int, QColor>> expected;
    };
    // The cell is QRect(50, 5, 100, 20), so it covers x 50 to 149 and y 5 to 24; 49 and 150 are
    // the first columns outside. Column 0 differs from the others when selected: its selection
    // also covers the 50 pixels left of the cell, while its unselected fill starts at 50.
    const Case cases[] = {
        {"selected column 0 from x 0", 0, true, true, {{0, kSelection}, {149, kSelection}, {150, kUntouched}}},
        {"selected column 2 exactly", 2, true, true,
         {{49, kUntouched}, {50, kSelection}, {149, kSelection}, {150, kUntouched}}},
        {"unselected: the cell's colour", 0, false, true, {{49, kUntouched}, {50, kCellColor}, {149, kCellColor}}},
        {"no background", 1, true, false, {{0, kUntouched}, {50, kUntouched}, {149, kUntouched}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_client.m_drawsBackground = c.drawsBackground;
        // Cleared per case, so that the drawsBackground check below speaks of this paint and this
        // column.
        m_client.m_calls.clear();
        const QImage image = paintCell(m_delegate, m_model.index(0, c.column), QRect(50, 5, 100, 20), c.selected);
        for (const auto& [x, color] : c.expected)
            EXPECT_EQ(pixel(image, x, 15), color) << "x " << x;
        EXPECT_EQ(pixel(image, 60, 4), kUntouched) << "above the cell";
        EXPECT_TRUE(m_client.m_calls.contains(QStringLiteral("drawsBackground 0 %1").arg(c.column)));
    }
}

// The text box starts after the decoration's indent and ends before the
// right margin: 230 - 56 - 40 = 134 pixels.
TEST_F(ItemDelegateTest, TextBox)
{
    m_client.m_indent = 40;
    m_client.m_margin = 56;
    const QRect cell(10, 0, 230, kImageHeight);
    // The cell covers x 10 to 239. The indent of 40 puts the left edge at 50, and 50 + 134 - 1 =
    // 183 is the last column of the box, which is also 239 - 56.
    const int boxLeft = cell.left() + 40;
    const int boxRight = boxLeft + 134 - 1;
    struct Case
    {
        const char* what;
        int alignment;
        const char* text;
    };
    // "Wide" fits the 134 pixels and shows where each alignment places text. The long row of W
    // does not fit, and its shortened form has to keep to the same edges.
    const Case cases[] = {
        {"left, short", Qt::AlignLeft | Qt::AlignVCenter, "Wide"},
        {"right, short", Qt::AlignRight | Qt::AlignVCenter, "Wide"},
        {"left, shortened", Qt::AlignLeft | Qt::AlignVCenter, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
        {"right, shortened", Qt::AlignRight | Qt::AlignVCenter, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        itemAt(0)->setAlignment(c.alignment);
        itemAt(0)->setText(QLatin1String(c.text));
        m_client.m_calls.clear();
        const QImage image = paintCell(m_delegate, m_model.index(0, 0), cell, false);
        const QPair<int, int> text = textColumns(image);
        ASSERT_GE(text.first, 0) << "no text drawn";
        EXPECT_GE(text.first, boxLeft);
        EXPECT_LE(text.second, boxRight);
        // The three pixels of slack allow for the blank space a glyph may have at its side, so the
        // drawn columns need not touch the edge of the box exactly.
        if (c.alignment & Qt::AlignLeft)
            EXPECT_LE(text.first, boxLeft + 3);
        else
            EXPECT_GE(text.second, boxRight - 3);
        EXPECT_NE(m_client.m_decorationPainter, nullptr);
        EXPECT_TRUE(m_client.m_calls.contains(QStringLiteral("rightMargin")));
    }
}

// Where not even one character each side of "..." fits, no text.
TEST_F(ItemDelegateTest, NoRoomNoText)
{
    // The indent is 0 here, so the box is 70 - 56 = 14 pixels wide. The background must still be
    // filled although the text is dropped, which the pixel at (20, 20) shows.
    itemAt(0)->setText(QStringLiteral("WWWWWWWWWW"));
    m_client.m_margin = 56;
    const QImage image = paintCell(m_delegate, m_model.index(0, 0), QRect(10, 0, 70, kImageHeight), false);
    EXPECT_EQ(textColumns(image).first, -1);
    EXPECT_EQ(pixel(image, 20, 20), kCellColor);
}

// Without role 7 the text sits at the top left; the pen is role 9.
TEST(ItemDelegate, NoAlignmentRoleIsTopLeft)
{
    // A plain Qt model holds no ZuTableItem, so the delegate has to get text, colours and the
    // absent alignment through the model's roles.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("Top"), Qt::DisplayRole);
    model.setData(model.index(0, 0), kCellColor, Qt::BackgroundRole);
    model.setData(model.index(0, 0), QColor(Qt::red), Qt::ForegroundRole);
    RecordingClient client;
    ZuItemDelegate delegate(nullptr, &client);
    const QImage image = paintCell(delegate, model.index(0, 0), QRect(0, 0, kImageWidth, kImageHeight), false);
    // The cell fills the whole image, so any other colour is text. Rows are scanned downwards,
    // which leaves the lowest text row in this variable.
    int lowest = -1;
    bool red = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = pixel(image, x, y);
            if (seen != kCellColor) {
                lowest = y;
                // Glyph edges blend the pen with the cell's colour: half of each gives about (137,
                // 60, 10), which fails this test. At least one pixel has to be nearly pure red.
                red = red || (seen.red() > 200 && seen.green() < 60);
            }
        }
    }
    EXPECT_GE(lowest, 0);
    // Text centred in the 40 pixels would reach below row 20, so this bound tells top alignment
    // from the centred kind.
    EXPECT_LT(lowest, kImageHeight / 2);
    EXPECT_LT(textColumns(image).first, 4);
    EXPECT_TRUE(red);
}

TEST_F(ItemDelegateTest, SizeHints)
{
    QStyleOptionViewItem option;
    option.font = cellFont();
    // The standard delegate gives the reference for indexes without a hint of their own; comparing
    // with it avoids fixed numbers that depend on style and font.
    QStyledItemDelegate styled;
    itemAt(1)->setSizeHint(QSize(33, 44));
    EXPECT_EQ(m_delegate.sizeHint(option, m_model.index(0, 1)), QSize(33, 44));
    EXPECT_EQ(m_delegate.sizeHint(option, m_model.index(0, 0)), styled.sizeHint(option, m_model.index(0, 0)));

    // Another model's internal pointers are not items.
    QStandardItemModel other(2, 1);
    other.setData(other.index(1, 0), QStringLiteral("other"));
    EXPECT_EQ(m_delegate.sizeHint(option, other.index(1, 0)), styled.sizeHint(option, other.index(1, 0)));
}

} // namespace
