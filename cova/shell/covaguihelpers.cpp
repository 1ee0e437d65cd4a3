/*
 * Supplies the collaboration views with fonts, ready-styled widgets and small drawing and lookup
 * helpers, as free functions that keep no state between calls. The public font functions differ
 * just in the size and weight they pass on to one private builder. The widget factories create the
 * widget, apply the look and hand it back, leaving signal wiring to the caller; the tab strip and
 * the toolbar are also moved to their place in the page.
 */
#include "cova/shell/covaguihelpers.h"

#include "cloud/zumediaprojectbuddy.h"
#include "controls/qguiimage.h"
#include "controls/zuguicolorbutton.h"
#include "controls/zuguitableview.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covamessagedialogview.h"
#include "framework/imagepath.h"
#include "views/zuguimovie.h"
#include "views/zuitemdelegate.h"
#include "views/zutablemodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QValidator>

namespace {

const QString kCovaFontFamily = QStringLiteral("Segoe UI");
constexpr int kCovaNormalPixels = 11;
constexpr int kCovaMediumPixels = 12;
constexpr int kCovaSmallPixels = 9;
constexpr int kCovaLargePixels = 13;
// On the 0 to 99 weight scale of Qt 5, where QFont::Bold is 75.
constexpr int kCovaBoldWeight = 75;

const QString kCovaLineEditStyle = QStringLiteral(
    "QLineEdit { background: rgb(204, 204, 204); color: rgb(0, 0, 0); border: 1px solid rgb(107, 114, 122); "
    "border-radius: 2px; }");

// Presence codes.
constexpr int kCovaAbsent = 0;
constexpr int kCovaOneSide = 1;
constexpr int kCovaOneSideFlagged = 2;
constexpr int kCovaBothSides = 3;

QFont collaborationFont(int pixels, bool bold)
{
    // The two -1 leave point size and weight at Qt's defaults. The pixel size set next replaces
    // the point size, so the text keeps its height in pixels whatever the screen's DPI.
    QFont font(kCovaFontFamily, -1, -1, false);
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(kCovaBoldWeight);
    return font;
}

} // namespace

QFont normalFont()
{
    return collaborationFont(kCovaNormalPixels, false);
}

QFont mediumFont()
{
    return collaborationFont(kCovaMediumPixels, false);
}

QFont boldFont()
{
    return collaborationFont(kCovaNormalPixels, true);
}

QFont smallBoldFont()
{
    return collaborationFont(kCovaSmallPixels, true);
}

QFont largeBoldFont()
{
    return collaborationFont(kCovaLargePixels, true);
}

QFont captionBoldFont()
{
    return smallBoldFont();
}

QLabel* createLabel(QWidget* parent, const QString& text, const QFont& font, int width, int height,
                    const QString& styleSheet, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    // Labels also carry names and texts of other users.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(styleSheet);
    label->setFont(font);
    // The size does not follow the text: what is too long for the label is clipped.
    label->setFixedSize(width, height);
    label->setAlignment(alignment);
    return label;
}

ZuQLineEdit* createLineEdit(QWidget* parent, const QFont& font, const QSize& size, int maxLength,
                            QValidator* validator)
{
    auto* edit = new ZuQLineEdit(parent);
    edit->setStyleSheet(kCovaLineEditStyle);
    edit->setFont(font);
    edit->setFixedSize(size);
    // The limit also cuts text set by code, not just what the user types.
    edit->setMaxLength(maxLength);
    // With a null validator any text is accepted.
    edit->setValidator(validator);
    return edit;
}

ZuGuiColorButton* createColorButton(QWidget* parent, QGuiValue* value, const QString& text, const QFont& font,
                                    const QSize& size)
{
    auto* button = new ZuGuiColorButton(parent, value, false);
    button->setTextFont(font);
    button->setText(text);
    button->setColors(QColor(33, 45, 57), QColor(146, 150, 153), QColor(122, 127, 130), QColor(248, 251, 254),
                      QColor(211, 215, 217), Qt::black);
    button->setFixedSize(size);
    button->setAlternateColors(QColor(139, 172, 208), QColor(124, 156, 192));
    return button;
}

ZuGuiColorButton* createColorButton(QWidget* parent, const QString& text, const QFont& font, const QSize& size)
{
    return createColorButton(parent, nullptr, text, font, size);
}

CovaMessageDialogView* createMessageDialog(QWidget* parent, const QString& title, ZuMediaProjectClient* client,
                                           int messageType, quint64 senderId, quint64 receiverId,
                                           quint64 projectId)
{
    // Tested before anything is created, since the parent's size is read further down; callers
    // have to expect null.
    if (!parent || !client)
        return nullptr;
    auto* dialog = new CovaMessageDialogView(title, parent, client);
    dialog->setMessageType(messageType);
    dialog->setSenderId(senderId);
    dialog->setReceiverId(receiverId);
    dialog->setProjectId(projectId);
    // The parent's size is copied once; a later resize of the parent is not followed from here.
    dialog->resize(parent->size());
    // Shown by the caller, also when the parent is already visible.
    dialog->hide();
    return dialog;
}

ZuGuiMovie* createTabSwitch(QWidget* parent, const QStringList& texts, QGuiValue* value, int top)
{
    constexpr QSize kSwitchSize(200, 20);
    constexpr int kSwitchShadowOffset = 2;
    auto* strip = new ZuGuiMovie(imagePath(QStringLiteral("tabSwitch.png")), texts, value, parent);
    strip->move(0, top);
    strip->setFixedSize(kSwitchSize);
    strip->setColors(QColor(QStringLiteral("#F9FAFB")), QColor(QStringLiteral("#1FA097")),
                     QColor(QStringLiteral("#00AEC4")), QColor(QStringLiteral("#123437")), kSwitchShadowOffset);
    return strip;
}

QGuiImage* createPageToolbar(QWidget* page)
{
    auto* toolbar = new QGuiImage(page, imagePath(QStringLiteral("toolbar.png")));
    toolbar->move(0, 0);
    return toolbar;
}

void placeSideList(QWidget* list, int toolbarHeight, int stripHeight)
{
    constexpr int kSideListWidth = 200;
    constexpr int kSideListGap = 6;
    constexpr int kSideListShrink = 2;
    // Works from the list's present height, so the height must be set before the call, and a
    // second call would shorten the list again. With a list 500 high, a toolbar of 40 and a strip
    // of 20, the list becomes 500 - 20 - 2 = 478 high and its top goes to 40 + 20 + 6 = 66.
    list->setFixedSize(kSideListWidth, list->height() - stripHeight - kSideListShrink);
    list->move(0, toolbarHeight + stripHeight + kSideListGap);
}

ZuGuiTableView* createListTable(QWidget* parent, ZuTableModel* model, IZuItemDelegateClient* client,
                                const QFont& font, const QColor& selection)
{
    auto* table = new ZuGuiTableView(parent);
    table->setStyleSheet(QStringLiteral("background-color: transparent;"));
    table->setFont(font);
    table->setShowGrid(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // A Qt item view does not take ownership of its model, so the model has to be kept alive by
    // whoever made it.
    table->setModel(model);
    // The view does not own its delegate either, which is why the delegate is given the table's
    // parent as its own.
    auto* delegate = new ZuItemDelegate(parent, client);
    delegate->setSelectionColor(selection);
    table->setItemDelegate(delegate);
    return table;
}

QString scrollBarStyleSheet()
{
    // Put together anew on each call around the image's path. The path stands in quotes, so a
    // blank in it does not end the url.
    return QStringLiteral("QScrollBar::vertical {background:transparent; border: 1px solid transparent; width:12px;"
                          "border-image: url(\"")
        + imagePath(QStringLiteral("sliderbackground.png"))
        + QStringLiteral("\") 10 0 10 0 stretch stretch;margin: 5px 0px 5px 0px;}"
                         "QScrollBar::handle:vertical {"
                         "background: rgba(150, 150, 150, 170); border-radius: 4px; border: 3px solid transparent;}"
                         "QScrollBar::add-line:vertical {background: transparent;}"
                         "QScrollBar::sub-line:vertical {background: transparent;}"
                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}");
}

void paintStyledBackground(QWidget* widget)
{
    // The option carries the widget's rectangle, palette and state, from which the style draws. As
    // the painter is opened on the widget itself, Qt allows this just while the widget handles its
    // paint event.
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

int onlineStateCode(const ZuMediaProjectBuddy* buddy)
{
    if (!buddy)
        return kCovaAbsent;
    // Zero and negative values both leave a side out. With 1 and 0 neither early return below is
    // taken and the flag chooses between 2 and 1; with 1 and 1 the result is 3 and the flag is not
    // read.
    const bool first = buddy->m_love12 > 0;
    const bool second = buddy->m_love21 > 0;
    if (first && second)
        return kCovaBothSides;
    if (!first && !second)
        return kCovaAbsent;
    return buddy->m_initiator ? kCovaOneSideFlagged : kCovaOneSide;
}
