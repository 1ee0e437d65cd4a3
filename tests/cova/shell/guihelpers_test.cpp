// The collaboration views' shared look: fonts, factories, the dialog frame,
// the presence code and the scroll-bar style sheet.
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covadialogview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covamessagedialogview.h"
#include "framework/imagepath.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QValidator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A client that is never logged in; the dialogs only keep it.
std::unique_ptr<ZuMediaProjectClient> idleClient()
{
    // The dialogs are handed a plain pointer, so the caller has to keep the returned client for as
    // long as they use it.
    return std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{QStringLiteral("https://127.0.0.4/")}, 1,
                                                  QStringLiteral("cova"));
}

// Counts the calls of the action hook, so a test can see that a click on the button arrived, and
// arrived once.
class PlainDialog : public CovaDialogView
{
public:
    using CovaDialogView::CovaDialogView;
    void actionTriggered() override { ++triggered; }
    int triggered = 0;
};

} // namespace

TEST(GuiHelpers, FontTable)
{
    struct Case
    {
        const char* name;
        // The font functions are called inside the loop and not while the table is set up, so a
        // failure is reported with the name of its row.
        QFont (*font)();
        int pixels;
        bool bold;
    };
    const Case cases[] = {
        {"normalFont", &normalFont, 11, false},     {"mediumFont", &mediumFont, 12, false},
        {"boldFont", &boldFont, 11, true},          {"smallBoldFont", &smallBoldFont, 9, true},
        {"largeBoldFont", &largeBoldFont, 13, true}, {"captionBoldFont", &captionBoldFont, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = c.font();
        EXPECT_EQ(font.family(), QStringLiteral("Segoe UI"));
        EXPECT_EQ(font.pixelSize(), c.pixels);
        // 75 is the weight of QFont::Bold on the scale of Qt 5, where normal is 50.
        EXPECT_EQ(font.weight(), c.bold ? 75 : QFont::Normal);
        EXPECT_FALSE(font.italic());
        // The family is shown in the substitute.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    }
    EXPECT_EQ(smallBoldFont(), captionBoldFont());
}

TEST(GuiHelpers, OnlineStateCode)
{
    struct Case
    {
        int first;
        int second;
        bool flag;
        int code;
    };
    // A number counts when it is above zero. With none the code is 0 and with both it is 3,
    // whatever the flag says. With exactly one the flag decides between 1 and 2, and it makes no
    // difference which one it is. So -1 and 5 without the flag give 1, and -1 and -5 with it give
    // 0.
    const Case cases[] = {
        {0, 0, false, 0}, {0, 0, true, 0}, {1, 0, false, 1}, {1, 0, true, 2}, {0, 1, false, 1},
        {0, 1, true, 2},  {1, 1, false, 3}, {1, 1, true, 3}, {-1, 5, false, 1}, {-1, -5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << ", " << c.second << ", flag " << c.flag);
        ZuMediaProjectBuddy buddy(QStringLiteral("bob"), 2, false);
        buddy.m_love12 = c.first;
        buddy.m_love21 = c.second;
        buddy.m_initiator = c.flag;
        EXPECT_EQ(onlineStateCode(&buddy), c.code);
    }
    // No buddy counts like one with both numbers at zero.
    EXPECT_EQ(onlineStateCode(nullptr), 0);
}

TEST(GuiHelpers, FactoriesSetWhatTheyAreGiven)
{
    QWidget parent;
    QLabel* label = createLabel(&parent, QStringLiteral("<b>bob</b>"), boldFont(), 120, 20,
                                QStringLiteral("color:rgb(1, 2, 3);"), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label->parent(), &parent);
    EXPECT_EQ(label->size(), QSize(120, 20));
    // Equal minimum and maximum mean that the size is fixed, so a layout or a longer text can't
    // change it.
    EXPECT_EQ(label->minimumSize(), label->maximumSize());
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->font().weight(), 75);
    // A name of another user is never read as markup.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    QIntValidator validator;
    ZuQLineEdit* edit = createLineEdit(&parent, mediumFont(), QSize(200, 26), 40, &validator);
    EXPECT_EQ(edit->size(), QSize(200, 26));
    EXPECT_EQ(edit->validator(), &validator);
    EXPECT_TRUE(edit->styleSheet().contains(QStringLiteral("background: rgb(204, 204, 204)")));
    // A second field without a validator, because letters would not get past the integer validator
    // of the first. Of the 45 typed characters 40 remain, which shows the length limit at work.
    ZuQLineEdit* free = createLineEdit(&parent, mediumFont(), QSize(200, 26), 40, nullptr);
    QTest::keyClicks(free, QString(45, QLatin1Char('x')));
    EXPECT_EQ(free->text(), QString(40, QLatin1Char('x')));

    ZuGuiColorButton* button = createColorButton(&parent, QStringLiteral("Cancel"), largeBoldFont(), QSize(170, 35));
    EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(button->size(), QSize(170, 35));
    EXPECT_EQ(button->model(), nullptr);
}

TEST(GuiHelpers, DialogFrameAndButton)
{
    struct Case
    {
        const char* what;
        QSize frame; // one frame of the button image, 0 for the bundle's own
        QPoint button;
    };
    QPixmap bundled;
    ASSERT_TRUE(bundled.load(imagePath(QStringLiteral("onoffbutton.png"))));
    // The image holds two frames, one above the other, so the height of one frame is half that of
    // the image.
    const QSize own(bundled.width(), bundled.height() / 2);
    // The button keeps 20 pixels to the right and bottom edge of the 450 x 250 frame. For a 100 x
    // 30 image that is 450 - 100 - 20 = 330 and 250 - 30 - 20 = 200.
    const Case cases[] = {
        {"a 100 x 30 image", QSize(100, 30), QPoint(330, 200)},
        {"the bundle's image", QSize(), QPoint(450 - own.width() - 20, 250 - own.height() - 20)},
    };
    const QString key = imagePath(QStringLiteral("onoffbutton.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the strip of the row before; otherwise the second row would measure that strip
        // and not the bundle's image.
        QPixmapCache::clear();
        if (c.frame.isValid()) {
            QPixmap strip(c.frame.width(), 2 * c.frame.height());
            strip.fill(Qt::gray);
            // The strip is put into the cache under the path of the image, so the button finds it
            // there instead of loading the file. This has to happen before the dialog is
            // constructed.
            QPixmapCache::insert(key, strip);
        }
        QWidget parent;
        parent.resize(968, 616);
        PlainDialog dialog(&parent, nullptr, QStringLiteral("Invite Friend"), QStringLiteral("Send"));
        EXPECT_EQ(dialog.innerFrame()->size(), QSize(450, 250));
        EXPECT_EQ(dialog.innerFrame()->objectName(), QStringLiteral("FriendsInnerFrame"));
        EXPECT_EQ(dialog.titleLabel()->geometry(), QRect(4, 3, 442, 30));
        EXPECT_EQ(dialog.actionButton()->pos(), c.button);
        EXPECT_EQ(dialog.actionButton()->text(), QStringLiteral("Send"));

        dialog.centerAt(QPoint(484, 308));
        // Half the frame would be 225 and 125. The offsets are one less, as with
        // QRect::moveCenter, which halves 449 and 249 and drops the rest. The frame lands at (260,
        // 184).
        EXPECT_EQ(dialog.innerFrame()->pos(), QPoint(484 - 224, 308 - 124));

        QTest::mouseClick(dialog.actionButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.triggered, 1);
        // A child is visible only when its parent is, so without this the check after the right
        // click would fail for the wrong reason.
        parent.show();
        dialog.show();
        // The point (5, 5) lies on the dialog but outside the inner frame. A right click there is
        // ignored, a left click closes the dialog.
        QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(dialog.isVisible());
    }
    // The cache is shared by the process, so no pixmap from this test is left for later ones.
    QPixmapCache::clear();
}

TEST(GuiHelpers, MessageDialogNeedsParentAndClient)
{
    const std::unique_ptr<ZuMediaProjectClient> client = idleClient();
    QWidget parent;
    parent.resize(968, 616);
    parent.show();
    EXPECT_EQ(createMessageDialog(&parent, QStringLiteral("Invite Friend"), nullptr, 9, 1, 2, 3), nullptr);
    EXPECT_EQ(createMessageDialog(nullptr, QStringLiteral("Invite Friend"), client.get(), 9, 1, 2, 3), nullptr);
    // The refusal comes before anything is created: no dialog may be left behind as a child of the
    // parent.
    EXPECT_TRUE(parent.findChildren<CovaDialogView*>().isEmpty());

    // The type and the three ids are all different, so two arguments passed on in the wrong order
    // would show.
    CovaMessageDialogView* dialog = createMessageDialog(&parent, QStringLiteral("Invite Friend"), client.get(), 13,
                                                        1, 2, 3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), &parent);
    EXPECT_EQ(dialog->client(), client.get());
    EXPECT_EQ(dialog->messageType(), 13);
    EXPECT_EQ(dialog->senderId(), 1u);
    EXPECT_EQ(dialog->receiverId(), 2u);
    EXPECT_EQ(dialog->projectId(), 3u);
    // The dialog covers its whole parent; the visible part is the smaller frame inside it.
    EXPECT_EQ(dialog->size(), parent.size());
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Invite Friend"));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Send"));
    // The caller shows it.
    EXPECT_FALSE(dialog->isVisible());
}

TEST(GuiHelpers, ScrollBarStyleSheetText)
{
    // The pieces are joined without anything between them, so a rule may follow a brace directly.
    // The comparison is exact, and a single changed space in the style sheet fails the test.
    const QString expected = QStringLiteral(
        "QScrollBar::vertical {background:transparent; border: 1px solid transparent; width:12px;"
        "border-image: url(\":/images/sliderbackground.png\") 10 0 10 0 stretch stretch;"
        "margin: 5px 0px 5px 0px;}"
        "QScrollBar::handle:vertical {background: rgba(150, 150, 150, 170); border-radius: 4px; "
        "border: 3px solid transparent;}"
        "QScrollBar::add-line:vertical {background: transparent;}"
        "QScrollBar::sub-line:vertical {background: transparent;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}");
    EXPECT_EQ(scrollBarStyleSheet(), expected);
}
