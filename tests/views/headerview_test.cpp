// The column header: section shapes by logical index, colours, the sort
// button's frame, and which releases reach the base class.
#include "framework/imagepath.h"
#include "views/izuguiheaderviewclient.h"
#include "views/zuguiheaderview.h"
#include "views/zutablemodel.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The backdrop, line and section colours all differ, so a single pixel tells which of them was
// painted there.
const QColor kBackdrop(10, 20, 30);
const QColor kLine(90, 96, 102);
const QColor kColors[] = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200)};
constexpr int kSectionWidth = 100;
constexpr int kHeight = 24;
constexpr int kButtonWidth = 16;
// The height of one frame; the image stacks two of them.
constexpr int kButtonHeight = 12;
const QString kSortButtons = QStringLiteral("sortbuttons.png");

// Offers a button on logical section 0 and reports the same state for whichever section asks, so
// m_state must be set before the header is drawn.
class Client : public IZuGuiHeaderViewClient
{
public:
    bool hasSortButton(int logicalIndex) override { return logicalIndex == 0 || m_allButtons; }
    int sortState(int) override { return m_state; }

    bool m_allButtons = false;
    int m_state = 0;
};

// A header of the given number of 100-pixel sections over a table model.
class HeaderViewTest : public ::testing::Test
{
protected:
    // Takes at most three sections, as kColors has three entries. A test may call it repeatedly;
    // each call replaces the model and the header, so no setting carries over between cases.
    void build(int sections, int width)
    {
        m_model = std::make_unique<ZuTableModel>(nullptr, nullptr, sections);
        for (int i = 0; i < sections; ++i)
            m_model->setColumnColor(i, kColors[i]);
        m_header = std::make_unique<ZuGuiHeaderView>(Qt::Horizontal, nullptr);
        QPalette palette = m_header->palette();
        palette.setColor(QPalette::Button, kBackdrop);
        m_header->setPalette(palette);
        m_header->setLineColor(kLine);
        // Otherwise the last section would grow to fill a header wider than its sections, and the
        // empty area that Releases clicks would be gone.
        m_header->setStretchLastSection(false);
        m_header->setMinimumSectionSize(1);
        // Sections exist only once the model supplies its columns, so resizing them has to wait
        // until here.
        m_header->setModel(m_model.get());
        for (int i = 0; i < sections; ++i)
            m_header->resizeSection(i, kSectionWidth);
        m_header->resize(width, kHeight);
        m_header->show();
    }

    // Renders the header into an image. The probes use widget coordinates as pixel positions,
    // which holds at a device pixel ratio of 1.
    QImage picture() { return m_header->grab().toImage(); }

    // Declared before the header, so at teardown the header, which points to the model, is
    // destroyed first.
    std::unique_ptr<ZuTableModel> m_model;
    std::unique_ptr<ZuGuiHeaderView> m_header;
};

// fromRgb ignores alpha, so the result is opaque and compares equal to the opaque constants above.
QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

struct Probe
{
    int x;
    int y;
    QColor color;
};

void expectProbes(const QImage& image, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes) {
        EXPECT_EQ(pixel(image, probe.x, probe.y), probe.color) << "at " << probe.x << "," << probe.y;
    }
}

TEST_F(HeaderViewTest, ShapesByLogicalIndex)
{
    struct Case
    {
        const char* what;
        int sections;
        bool moveFirst;
        std::vector<Probe> probes;
    };
    // Sections are 100 pixels wide and 24 high, so section 0 covers x 0 to 99 and its line sits at
    // x 99. Logical 0 has its top left corner cut to the backdrop, and the last of three its top
    // right corner, with no line at x 299. A lone section counts as first, so it keeps its line.
    const Case cases[] = {
        {"one section: a first section",
         1,
         false,
         {{0, 0, kBackdrop}, {98, 0, kColors[0]}, {99, 12, kLine}, {2, 23, kColors[0]}}},
        {"three sections",
         3,
         false,
         {{0, 0, kBackdrop},
          {98, 0, kColors[0]},
          {99, 12, kLine},
          {100, 0, kColors[1]},
          {199, 12, kLine},
          {200, 0, kColors[2]},
          {299, 0, kBackdrop},
          {299, 12, kColors[2]},
          {299, 23, kColors[2]},
          {201, 23, kColors[2]}}},
        {"logical 0 moved to the middle",
         3,
         true,
         {{0, 0, kColors[1]}, {99, 12, kLine}, {100, 0, kBackdrop}, {198, 0, kColors[0]}, {199, 12, kLine},
          {299, 0, kBackdrop}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.sections, c.sections * kSectionWidth);
        if (c.moveFirst) {
            m_header->setSectionsMovable(true);
            // moveSection takes visual positions, so the order becomes 1, 0, 2. The cut corner
            // travels with logical 0 to x 100, and x 0 now shows logical 1 with a square corner.
            m_header->moveSection(0, 1);
        }
        expectProbes(picture(), c.probes);
    }
}

// No style colours: without model colours the fill is an invalid QColor's,
// and a set text colour beats the model's.
TEST(HeaderView, Colors)
{
    QStandardItemModel model(1, 2);
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("MMMM"), Qt::DisplayRole);
    model.setHeaderData(1, Qt::Horizontal, QColor(Qt::black), Qt::BackgroundRole);
    model.setHeaderData(1, Qt::Horizontal, QColor(Qt::green), Qt::ForegroundRole);
    ZuGuiHeaderView header(Qt::Horizontal, nullptr);
    QPalette palette = header.palette();
    palette.setColor(QPalette::Button, kBackdrop);
    header.setPalette(palette);
    header.setStretchLastSection(false);
    header.setModel(&model);
    header.resizeSection(0, kSectionWidth);
    header.resizeSection(1, kSectionWidth);
    header.resize(2 * kSectionWidth, kHeight);
    QFont font;
    // Large bold strokes leave pixels of nearly pure text colour, which the thresholds below need
    // despite antialiasing.
    font.setPixelSize(18);
    font.setBold(true);
    header.setFont(font);

    // Paints an invalid colour over the same backdrop, so the expected pixel is whatever Qt makes
    // of such a fill. The painter is a temporary and ends with its statement, before the image is
    // read.
    QImage invalidFill(4, 4, QImage::Format_ARGB32);
    invalidFill.fill(kBackdrop);
    QPainter(&invalidFill).fillRect(invalidFill.rect(), QColor());
    const QImage plain = header.grab().toImage();
    EXPECT_EQ(pixel(plain, 10, 20), pixel(invalidFill, 1, 1));
    // Shows that the section was painted at all, not left as backdrop.
    EXPECT_NE(pixel(plain, 10, 20), kBackdrop);

    // Starts at x 100, so only section 1, the one with model colours, is counted.
    const auto countText = [](const QImage& image, auto isText) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = kSectionWidth; x < image.width(); ++x)
                count += isText(pixel(image, x, y)) ? 1 : 0;
        }
        return count;
    };
    const auto green = [](const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
    const auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    EXPECT_GT(countText(plain, green), 0);
    header.setTextColor(Qt::blue);
    const QImage coloured = header.grab().toImage();
    EXPECT_EQ(countText(coloured, green), 0);
    EXPECT_GT(countText(coloured, blue), 0);
}

// The button shows the lower frame for state 0 and the upper one otherwise,
// from the client or, without one, from the sort indicator.
TEST_F(HeaderViewTest, SortButtonFrame)
{
    const QImage strip(imagePath(kSortButtons));
    ASSERT_EQ(strip.size(), QSize(kButtonWidth, 2 * kButtonHeight));
    // That is 100 - 16 = 84 across and 12 - 6 = 6 down: right-aligned and vertically centred in
    // section 0.
    const QPoint buttonAt(kSectionWidth - kButtonWidth, kHeight / 2 - kButtonHeight / 2);
    // Whether the opaque pixels of the frame at frameTop show at the button.
    const auto shows = [&](const QImage& image, int frameTop) {
        int opaque = 0;
        for (int y = 0; y < kButtonHeight; ++y) {
            for (int x = 0; x < kButtonWidth; ++x) {
                const QRgb source = strip.pixel(x, frameTop + y);
                // Translucent pixels blend with the section colour and cannot be compared exactly.
                if (qAlpha(source) != 255)
                    continue;
                ++opaque;
                if (pixel(image, buttonAt.x() + x, buttonAt.y() + y) != QColor::fromRgb(source))
                    return false;
            }
        }
        // A frame without opaque pixels must not pass as shown.
        return opaque > 0;
    };
    struct Case
    {
        const char* what;
        bool withClient;
        int state;
        Qt::SortOrder indicator;
        int frameTop;
    };
    // The client cases pair each state with the indicator that alone would choose the other frame,
    // so they pass only if the client takes precedence.
    const Case cases[] = {
        {"client state 0", true, 0, Qt::DescendingOrder, kButtonHeight},
        {"client state 1", true, 1, Qt::AscendingOrder, 0},
        {"ascending indicator", false, 0, Qt::AscendingOrder, kButtonHeight},
        {"descending indicator", false, 0, Qt::DescendingOrder, 0},
    };
    Client client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(2, 2 * kSectionWidth);
        m_header->setSortButtonsPixmap(imagePath(kSortButtons));
        client.m_state = c.state;
        m_header->setClient(c.withClient ? &client : nullptr);
        m_header->setSortIndicator(0, c.indicator);
        const QImage image = picture();
        EXPECT_TRUE(shows(image, c.frameTop));
        // The other frame: 12 - 12 = 0 or 12 - 0 = 12. Without this check, two identical frames
        // would pass.
        EXPECT_FALSE(shows(image, kButtonHeight - c.frameTop));
    }

    // No button where the client says none, nor without an image.
    build(2, 2 * kSectionWidth);
    // Taken before the image is set, as the buttonless reference. The loop compares row 12 of
    // section 1, which lies within the button's rows 6 to 17 and for which the client reports no
    // button.
    const QImage none = picture();
    m_header->setSortButtonsPixmap(imagePath(kSortButtons));
    m_header->setClient(&client);
    const QImage image = picture();
    for (int x = 0; x < kButtonWidth; ++x) {
        EXPECT_EQ(pixel(image, kSectionWidth + buttonAt.x() + x, kHeight / 2),
                  pixel(none, kSectionWidth + buttonAt.x() + x, kHeight / 2));
    }
}

// With an image, only a release on a button's area reaches the base class,
// whether or not the client shows a button there.
TEST_F(HeaderViewTest, Releases)
{
    struct Case
    {
        const char* what;
        const char* image;
        QPoint at;
        int clicked; // -1: none
    };
    const int buttonX = kSectionWidth - kButtonWidth / 2;
    // The button area covers x 84 to 99 and y 6 to 17 of a section, so x 83 and y 19 just miss it.
    // With no image, or one that does not load, a release on the text counts as well.
    const Case cases[] = {
        {"text", "sortbuttons.png", QPoint(50, 12), -1},
        {"button", "sortbuttons.png", QPoint(buttonX, 12), 0},
        {"button's first column", "sortbuttons.png", QPoint(kSectionWidth - kButtonWidth, 12), 0},
        {"left of the button", "sortbuttons.png", QPoint(kSectionWidth - kButtonWidth - 1, 12), -1},
        {"below the button", "sortbuttons.png", QPoint(buttonX, kHeight / 2 + kButtonHeight / 2 + 1), -1},
        {"section without a button", "sortbuttons.png", QPoint(kSectionWidth + buttonX, 12), 1},
        {"outside the sections", "sortbuttons.png", QPoint(3 * kSectionWidth + 50, 12), -1},
        {"no image", nullptr, QPoint(50, 12), 0},
        {"missing image", "nosuchimage.png", QPoint(50, 12), 0},
    };
    Client client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three sections in a header of 400 pixels leave x 300 to 399 empty for the click at x
        // 350.
        build(3, 4 * kSectionWidth);
        m_header->setSectionsClickable(true);
        m_header->setSortIndicatorShown(true);
        // No case clicks section 2, so an indicator still there shows that the release was held
        // back; one that reaches the base class moves it to the clicked section.
        m_header->setSortIndicator(2, Qt::AscendingOrder);
        m_header->setClient(&client);
        if (c.image)
            m_header->setSortButtonsPixmap(imagePath(QLatin1String(c.image)));
        QSignalSpy clicked(m_header.get(), &QHeaderView::sectionClicked);
        // The viewport, not the header itself, receives the mouse events of an item view.
        QTest::mouseClick(m_header->viewport(), Qt::LeftButton, Qt::NoModifier, c.at);
        if (c.clicked < 0) {
            EXPECT_TRUE(clicked.isEmpty());
            EXPECT_EQ(m_header->sortIndicatorSection(), 2);
        } else {
            ASSERT_EQ(clicked.size(), 1);
            EXPECT_EQ(clicked.at(0).at(0).toInt(), c.clicked);
            EXPECT_EQ(m_header->sortIndicatorSection(), c.clicked);
        }
    }
}

} // namespace
