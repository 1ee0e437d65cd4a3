// The accordion: button and page positions as pages open and close, the
// values behind the buttons, and the button listeners.
#include "framework/qguivalue.h"
#include "views/izuslideviewbutton.h"
#include "views/izuslideviewbuttonlistener.h"
#include "views/zuslideonoffbutton.h"
#include "views/zuslideviews.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 30;
// Gives page 2 a height unlike the 100 of the other two, so the button positions tell which page
// is open.
constexpr int kOpenPageHeight = 448;

// Keeps the states in the order heard, so a test can check both their sequence and their repeats.
class Recorder : public IZuSlideViewButtonListener
{
public:
    void slideButtonChanged(bool on) override { m_heard.append(on); }
    QList<bool> m_heard;
};

class SlideViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Two 30-pixel frames stacked: off above on.
        QImage image(kFrameWidth, 2 * kFrameHeight, QImage::Format_ARGB32);
        image.fill(Qt::darkGray);
        for (int y = kFrameHeight; y < 2 * kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                image.setPixel(x, y, qRgb(0, 160, 220));
        m_image = m_dir.filePath(QStringLiteral("slide.png"));
        ASSERT_TRUE(image.save(m_image));

        // Without a parent widget the column belongs to m_views alone; the pages are created as
        // its children and die with it.
        m_views = std::make_unique<ZuSlideViews>(nullptr);
        for (int i = 0; i < 3; ++i) {
            auto* page = new QWidget(m_views.get());
            page->resize(kFrameWidth, i == 1 ? kOpenPageHeight : 100);
            m_pages.append(page);
            m_buttons.append(m_views->addView(QStringLiteral("Page %1").arg(i), page, m_image, QFont()));
            ASSERT_NE(m_buttons.last(), nullptr);
        }
        m_views->resize(200, 700);
        // isVisible() needs the ancestors to be visible as well, so without show() pagesShown()
        // would report false even for an open page.
        m_views->show();
    }

    QList<int> buttonTops() const
    {
        QList<int> tops;
        for (IZuSlideViewButton* button : m_buttons)
            tops.append(button->widget()->y());
        return tops;
    }
    QList<bool> pagesShown() const
    {
        QList<bool> shown;
        for (QWidget* page : m_pages)
            shown.append(page->isVisible());
        return shown;
    }
    QList<bool> buttonsOff() const
    {
        QList<bool> off;
        for (IZuSlideViewButton* button : m_buttons)
            off.append(button->isOff());
        return off;
    }
    // Lets a test switch a button through its value instead of showView(). The cast is unchecked
    // and relies on the button's widget being a ZuSlideOnOffButton.
    QGuiValue* value(int index) const
    {
        return static_cast<ZuSlideOnOffButton*>(m_buttons[index]->widget())->model();
    }

    // Members are destroyed in reverse order, so the widgets go before the directory that holds
    // their image file.
    QTemporaryDir m_dir;
    QString m_image;
    std::unique_ptr<ZuSlideViews> m_views;
    QList<QWidget*> m_pages;
    QList<IZuSlideViewButton*> m_buttons;
};

TEST_F(SlideViewsTest, TheColumnOpensOnePageBelowItsButton)
{
    // Right after adding: stacked, all off, all closed, 30-pixel buttons.
    EXPECT_EQ(buttonTops(), (QList<int>{5, 40, 75}));
    EXPECT_EQ(buttonsOff(), (QList<bool>{true, true, true}));
    EXPECT_EQ(pagesShown(), (QList<bool>{false, false, false}));
    for (IZuSlideViewButton* button : m_buttons) {
        EXPECT_EQ(button->height(), kFrameHeight);
        EXPECT_EQ(button->widget()->x(), 5);
    }

    // The steps build on each other: each starts from the state the previous one left, so their
    // order matters. Page 3 can close page 1 only because the step before opened it.
    struct Step
    {
        const char* what;
        int page;      // page whose value is set
        double value;  // -1: showView instead
        QList<int> tops;
        QList<bool> shown;
        QList<bool> off;
    };
    // A button is 30 high with 5 above it, hence 5, 40, 75. Page 2 opens at 75 and is 448 high,
    // which moves button 3 to 75 + 448 + 5 = 528. With page 1 open the next button is at 40 + 100
    // + 5 = 145 and the last at 145 + 35 = 180. Page 3 lies below the last button, so opening it
    // moves none.
    const Step steps[] = {
        {"open page 2", 1, -1, {5, 40, 528}, {false, true, false}, {true, false, true}},
        {"close it again", 1, 0.0, {5, 40, 75}, {false, false, false}, {true, true, true}},
        {"open page 1", 0, -1, {5, 145, 180}, {true, false, false}, {false, true, true}},
        {"page 3 closes page 1", 2, 1.0, {5, 40, 75}, {false, false, true}, {true, true, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A negative value selects showView(); the others go through the button's value, so both
        // ways in are held to the same layout rules.
        if (step.value < 0)
            m_views->showView(m_pages[step.page]);
        else
            value(step.page)->setValue(step.value);
        EXPECT_EQ(buttonTops(), step.tops);
        EXPECT_EQ(pagesShown(), step.shown);
        EXPECT_EQ(buttonsOff(), step.off);
    }
    // The open page sits right under its own button.
    EXPECT_EQ(m_pages[2]->pos(), QPoint(5, 110));
    // Page 3 is still open from the last step. Page 2 then starts at 40 + 30 + 5 = 75, where
    // button 3 stood.
    m_views->showView(m_pages[1]);
    EXPECT_EQ(m_pages[1]->pos(), QPoint(5, 75));
}

TEST_F(SlideViewsTest, ListenersHearTheirButtonSwitch)
{
    Recorder second;
    Recorder twice;
    m_buttons[1]->addListener(&second);
    m_buttons[2]->addListener(&twice);
    // A repeated listener is not filtered out: the single switch of button 3 is heard twice, which
    // gives the {true, true} below.
    m_buttons[2]->addListener(&twice);
    m_buttons[2]->addListener(nullptr);

    m_views->showView(m_pages[1]);
    m_views->showView(m_pages[2]);
    // Opening page 3 switched button 2 off.
    EXPECT_EQ(second.m_heard, (QList<bool>{true, false}));
    EXPECT_EQ(twice.m_heard, (QList<bool>{true, true}));

    // One call takes out both registrations: button 3 goes off when page 1 opens, yet the count
    // stays at 2.
    m_buttons[2]->removeListener(&twice);
    m_buttons[2]->removeListener(nullptr);
    m_views->showView(m_pages[0]);
    EXPECT_EQ(twice.m_heard.size(), 2);
    EXPECT_TRUE(m_buttons[2]->isOff());
}

TEST_F(SlideViewsTest, NullAndUnknownPagesChangeNothing)
{
    EXPECT_EQ(m_views->addView(QStringLiteral("none"), nullptr, m_image, QFont()), nullptr);
    QWidget stranger;
    m_views->showView(&stranger);
    m_views->showView(nullptr);
    // A value of the same id that is not the column's.
    QGuiValue foreign(1, nullptr);
    foreign.setValue(1.0);
    // The id matches one of the column's values, so the column has to recognise its values by
    // object and not by id alone.
    m_views->valueChanged(&foreign);
    m_views->valueChanged(nullptr);
    EXPECT_EQ(buttonTops(), (QList<int>{5, 40, 75}));
    EXPECT_EQ(pagesShown(), (QList<bool>{false, false, false}));
    // A later page still takes the next place.
    auto* page = new QWidget(m_views.get());
    // The refused null page took no place, so the fourth button stands at 75 + 30 + 5 = 110.
    IZuSlideViewButton* fourth = m_views->addView(QStringLiteral("Four"), page, m_image, QFont());
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->widget()->y(), 110);
}

TEST_F(SlideViewsTest, ColoursAreStoredInArgumentOrder)
{
    EXPECT_EQ(m_views->textColor(0), QColor(100, 100, 100));
    EXPECT_EQ(m_views->textColor(1), QColor(200, 200, 200));
    m_views->setTextColors(QColor(20, 20, 20), QColor(100, 100, 100));
    EXPECT_EQ(m_views->textColor(0), QColor(20, 20, 20));
    // Four different colours, so two swapped arguments would show up as a mismatch at their index.
    const QColor colours[] = {QColor(146, 150, 153), QColor(122, 127, 130), QColor(248, 251, 254),
                              QColor(211, 215, 217)};
    m_views->setButtonColors(colours[0], colours[1], colours[2], colours[3]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_views->buttonColor(i), colours[i]);
}

} // namespace
