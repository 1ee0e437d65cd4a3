/*
 * Draws one line of text over an optional fill or image and lets the user edit it in place through
 * a child QLineEdit. Text comes in through setLabelText, directly or from the attached value's
 * textChangedSignal, and each paint has displayText fit it to the width. An edit runs from
 * startEditing to textEdited, which stores the text, hands it to the value and emits
 * textChangedDone last. Drag data set on the label serves a single drag, while drops leave as
 * copies through itemDropped.
 */
#include "controls/qguilabel.h"

#include "controls/controlimages.h"
#include "controls/controlvalues.h"
#include "controls/zudragrunner.h"
#include "framework/ivaluetextprovider.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QString kLabelFontFamily = QStringLiteral("Verdana");
const QColor kLabelTextColor(240, 240, 240);
const QColor kLabelShadowColor(128, 128, 128);
const QColor kLabelBackgroundColor(90, 90, 90);
const QColor kLabelBorderColor(50, 50, 50);
const QString kLineEditStyle = QStringLiteral("QLineEdit {background: %1;}");
constexpr qreal kDisabledLabelOpacity = 0.5;
// The text must fit the width less this margin.
constexpr int kFitMargin = 4;
// The font steps down to 7 points, trying each size from 10.
constexpr int kSmallestStepFrom = 8;
// Texts are never cut shorter than this.
constexpr int kShortestCut = 6;
// elideText cuts the middle from this length on; shorter cuts keep the start.
constexpr int kShortestMiddleCut = 8;
// The line edit is this much lower than the label.
constexpr int kLineEditHeightMargin = 2;

QString cutText(const QString& text, int length)
{
    return length >= kShortestMiddleCut ? elideText(text, length) : text.left(length);
}

int naturalWidth(QPainter& painter, const QString& text)
{
    // The empty rectangle does not limit the result: boundingRect returns the size the text needs
    // on its own.
    return painter.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text).width();
}

} // namespace

QGuiLabel::QGuiLabel(QWidget* parent, bool textEditEnabled)
    : QGuiFrame(parent)
    , m_font(kLabelFontFamily, kDefaultPointSize)
    , m_textColor(kLabelTextColor)
    , m_shadowColor(kLabelShadowColor)
    , m_backgroundColor(kLabelBackgroundColor)
    , m_borderColor(kLabelBorderColor)
{
    m_font.setStyleStrategy(QFont::PreferAntialias);
    setTextEditEnabled(textEditEnabled);
}

// Defaulted here and not in the header, because the unique_ptr needs the full QMimeData type to
// delete it and the header only declares that class.
QGuiLabel::~QGuiLabel() = default;

void QGuiLabel::setLabelText(const QString& text)
{
    // Equal text stops here, so a value that reports back what textEdited just wrote causes no
    // further repaint.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void QGuiLabel::attachValue(QGuiValue* value)
{
    // Taken before m_value is overwritten, so the old value can still be disconnected. Attaching
    // the same value again skips this, and the unique connection below keeps its signal from
    // arriving twice. Null only detaches, and the label keeps its last text.
    QGuiValue* previous = m_value.data();
    if (previous && previous != value) {
        disconnect(previous, &QGuiValue::textChangedSignal, this, qOverload<QGuiValue*>(&QGuiLabel::textChanged));
        unfollowValueState(previous, this);
    }
    m_value = value;
    if (!value)
        return;
    connect(value, &QGuiValue::textChangedSignal, this, qOverload<QGuiValue*>(&QGuiLabel::textChanged),
            Qt::UniqueConnection);
    followValueState(value, this, false);
}

void QGuiLabel::setTextEditEnabled(bool enabled)
{
    m_textEditEnabled = enabled;
    if (enabled) {
        if (m_lineEdit)
            return;
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->hide();
        m_lineEdit->setText(m_text);
        // QLineEdit emits this on Return and on loss of focus, so both end the edit.
        connect(m_lineEdit, &QLineEdit::editingFinished, this, &QGuiLabel::textEdited);
        applyLineEditStyle();
        lineEditCreated(m_lineEdit);
        return;
    }
    if (!m_lineEdit)
        return;
    // The edit may be inside one of its own signals.
    m_lineEdit->hide();
    m_lineEdit->disconnect(this);
    m_lineEdit->deleteLater();
    // Cleared at once although the object lives until the event loop deletes it: startEditing and
    // textEdited test this pointer.
    m_lineEdit = nullptr;
}

void QGuiLabel::lineEditCreated(QLineEdit*)
{
}

void QGuiLabel::startEditing()
{
    if (!m_textEditEnabled || !m_lineEdit)
        return;
    // Kept for textEdited, which puts it back when the edit ends.
    m_savedCursor = cursor();
    m_lineEdit->resize(width(), height() - kLineEditHeightMargin);
    m_lineEdit->setText(m_text);
    m_lineEdit->setAlignment(m_alignment);
    m_lineEdit->show();
    m_lineEdit->setFocus();
}

void QGuiLabel::textEdited()
{
    // Hiding the focused edit takes its focus away, which can emit editingFinished again while
    // this method is still running. The flag turns that nested call into a no-op.
    if (m_finishingEdit || !m_lineEdit)
        return;
    m_finishingEdit = true;
    QString text = m_lineEdit->text();
    QGuiValue* value = m_value.data();
    // The provider may rewrite the typed text; label and value both get its version.
    if (value && value->textProvider())
        text = value->textProvider()->editedText(value, text);
    setLabelText(text);
    m_lineEdit->hide();
    update();
    emit textChanged(this);
    // Tests the QPointer again and not the local pointer, because a receiver of textChanged may
    // have destroyed the value.
    if (m_value) {
        m_value->setText(text);
        // Tells the owner that the text was edited, even when it is unchanged or the value locked.
        if (m_valueChangeOnTextChanged)
            m_value->applyValue(1.0);
    }
    setFocus();
    setCursor(m_savedCursor);
    m_finishingEdit = false;
    // Emitted after the flag is cleared, so a receiver can start another edit and have it finish
    // normally.
    emit textChangedDone();
}

void QGuiLabel::textChanged(QGuiValue* value)
{
    if (value)
        setLabelText(value->text());
}

void QGuiLabel::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    applyLineEditStyle();
    update();
}

void QGuiLabel::applyLineEditStyle()
{
    // name() gives the colour as #rrggbb, so the default 90, 90, 90 becomes #5a5a5a and any alpha
    // is dropped.
    if (m_lineEdit)
        m_lineEdit->setStyleSheet(kLineEditStyle.arg(m_backgroundColor.name()));
}

void QGuiLabel::setPaintBackground(bool paint)
{
    m_paintBackground = paint;
    // Only switching on clears the other flag; switching off leaves it alone, so both can be off.
    if (paint)
        m_framed = false;
    update();
}

void QGuiLabel::setFramed(bool framed)
{
    m_framed = framed;
    if (framed)
        m_paintBackground = false;
    update();
}

void QGuiLabel::setBackgroundImage(const QString& imageFile)
{
    loadCachedPixmap(imageFile, m_backgroundImage);
    m_imageOffsetY = 0;
    fitToImage(logicalSize(m_backgroundImage).height());
}

void QGuiLabel::setBackgroundImage(const QString& imageFile, int offsetY, int height)
{
    loadCachedPixmap(imageFile, m_backgroundImage);
    m_imageOffsetY = offsetY;
    fitToImage(height);
}

void QGuiLabel::fitToImage(int height)
{
    update();
    // Without an image the label keeps its size and its scale.
    if (m_backgroundImage.isNull())
        return;
    m_imageScale = m_backgroundImage.devicePixelRatio();
    setFixedSize(logicalSize(m_backgroundImage).width(), height);
}

void QGuiLabel::setTextColor(const QColor& color)
{
    m_textColor = color;
    m_textColorSet = true;
    update();
}

void QGuiLabel::setShadowColor(const QColor& color)
{
    m_shadowColor = color;
    m_shadowColorSet = true;
    update();
}

void QGuiLabel::setLabelFont(const QFont& font)
{
    m_font = font;
    m_fontSet = true;
    update();
}

void QGuiLabel::setLabelPointSize(int points)
{
    m_font.setPointSize(points);
    update();
}

void QGuiLabel::setStripDeviceName(bool strip)
{
    m_stripDeviceName = strip;
    update();
}

void QGuiLabel::setAcceptedDropFormat(const QString& format)
{
    m_dropFormat = format;
    setAcceptDrops(!format.isEmpty());
}

void QGuiLabel::setDragData(QMimeData* data)
{
    // Deletes data from an earlier call that no drag has taken.
    m_dragData.reset(data);
}

QString QGuiLabel::displayText(QPainter& painter)
{
    QString current = m_stripDeviceName ? stripNamePrefix(m_text) : m_text;
    if (!m_fitText)
        return current;
    // Cuts start two below the full length, since the loop decrements first. A text of 12
    // characters is tried at 10, 9 and 8 through elideText, then at 7 and 6 by keeping the start;
    // at 5 the loop gives up and the text stays at 6, even if still too wide.
    int length = m_text.size() - 1;
    int points = kDefaultPointSize;
    // An earlier paint may have left m_font at a smaller size. Starting again from 11 lets the
    // text grow back when the label gets wider or the text shorter.
    if (m_adjustFontSize)
        m_font.setPointSize(kDefaultPointSize);
    // With fitting on, m_font is used even if setLabelFont was never called, since the text must
    // be measured in the font that draws it.
    painter.setFont(m_font);
    const int room = width() - kFitMargin;
    while (naturalWidth(painter, current) > room) {
        if (m_adjustFontSize && points >= kSmallestStepFrom) {
            // Goes through 10, 9, 8 and 7 points. At 7 the condition above fails and cutting
            // begins, with the font staying at 7.
            m_font.setPointSize(--points);
            painter.setFont(m_font);
            continue;
        }
        if (--length < kShortestCut)
            break;
        current = cutText(current, length);
    }
    return current;
}

void QGuiLabel::drawLabelText(QPainter& painter, const QString& text, int top, bool withShadow, bool useTextColor)
{
    const QRect area(QPoint(m_xOffset, top), QPoint(m_xOffset + width() - 1, top + height() - 1));
    // Saved before the shadow changes the pen, because text without its own colour is drawn with
    // the caller's pen.
    const QPen pen = painter.pen();
    if (withShadow && m_shadowColorSet) {
        painter.setPen(m_shadowColor);
        painter.drawText(area.translated(1, 1), int(m_alignment), text);
    }
    painter.setPen(useTextColor ? QPen(m_textColor) : pen);
    painter.drawText(area, int(m_alignment), text);
}

void QGuiLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPen palettePen = painter.pen();
    if (m_fontSet)
        painter.setFont(m_font);
    // Set before anything is drawn, so fill, image and text all fade together.
    if (!isEnabled())
        painter.setOpacity(kDisabledLabelOpacity);
    const int w = width();
    const int h = height();
    if (m_paintBackground) {
        painter.fillRect(rect(), m_backgroundColor);
        // drawRect reaches one pixel past the rectangle's right and bottom: at width 100 the
        // border runs from column 1 to 98, leaving one pixel of fill outside it on each side.
        painter.setPen(m_borderColor);
        // A sunken edge.
        painter.drawRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)));
        painter.drawLine(2, 2, w - 4, 2);
        painter.drawLine(2, 2, 2, h - 4);
        // Otherwise text without a colour of its own would take the border colour.
        painter.setPen(palettePen);
    }
    if (!m_backgroundImage.isNull()) {
        // Offset and size are device-independent while the source is in image pixels: offset 20 at
        // ratio 2 starts at row 40.
        const qreal ratio = m_backgroundImage.devicePixelRatio();
        painter.drawPixmap(QRectF(0, 0, w, h), m_backgroundImage,
                           QRectF(0, m_imageOffsetY * ratio, w * ratio, h * ratio));
    }
    // Must precede the drawing, as it also gives the painter the fitted font.
    const QString text = displayText(painter);
    drawLabelText(painter, text, 0, true, m_textColorSet);
}

void QGuiLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // mouseMoveEvent measures the drag distance from here.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->pos();
    emit labelClicked(this);
}

void QGuiLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    startEditing();
    event->accept();
}

void QGuiLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_dragData)
        return;
    if ((event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership and m_dragData becomes null, so further moves start nothing until
    // setDragData is called again.
    drag->setMimeData(m_dragData.release());
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    ZuDragRunner::exec(drag, copy ? Qt::CopyAction : Qt::MoveAction);
    drag->deleteLater();
}

void QGuiLabel::keyPressEvent(QKeyEvent* event)
{
    // Lets the parent handle the keys while the label itself has the focus, as it does after an
    // edit.
    event->ignore();
}

void QGuiLabel::leaveEvent(QEvent* event)
{
    if (QToolTip::isVisible())
        QToolTip::hideText();
    QGuiFrame::leaveEvent(event);
}

void QGuiLabel::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!m_dropFormat.isEmpty() && data && data->hasFormat(m_dropFormat))
        event->acceptProposedAction();
}

void QGuiLabel::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (m_dropFormat.isEmpty() || !data || !data->hasFormat(m_dropFormat))
        return;
    event->acceptProposedAction();
    // Nobody to take the copy over: nothing to hand on.
    if (!isSignalConnected(QMetaMethod::fromSignal(&QGuiLabel::itemDropped)))
        return;
    // The event's data belongs to the drag and cannot be given away, so the receiver gets a new
    // object holding just the accepted format.
    auto* copy = new QMimeData;
    copy->setData(m_dropFormat, data->data(m_dropFormat));
    emit itemDropped(copy);
}
