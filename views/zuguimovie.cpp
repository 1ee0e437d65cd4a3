/*
 * Renders a row of tabs into one image and shows it in a child label. A resize, new colours or a
 * new index lead to renderStrip, which paints the whole strip again and records the size that
 * mouse presses are measured against. With a bound value, a press only writes the value; the index
 * is stored when the value reports back through valueChanged, with m_inUpdate set to tell the two
 * directions apart.
 */
#include "views/zuguimovie.h"

#include "framework/qguivalue.h"

#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

const QString kFontFamily = QStringLiteral("Arial");
const QColor kSelectedTextColor(QStringLiteral("#ffffff"));
const QColor kUnselectedTextColor(QStringLiteral("#808080"));
const QColor kShadowColor(QStringLiteral("#000000"));
constexpr int kTextAlignment = Qt::AlignHCenter | Qt::AlignVCenter;

} // namespace

ZuGuiMovie::ZuGuiMovie(const QString& imageFile, const QStringList& texts, QGuiValue* value, QWidget* parent)
    : QWidget(parent)
    , m_texts(texts)
    , m_imageFile(imageFile)
    , m_font(kFontFamily)
    , m_selectedTextColor(kSelectedTextColor)
    , m_unselectedTextColor(kUnselectedTextColor)
    , m_selectedShadowColor(kShadowColor)
    , m_unselectedShadowColor(kShadowColor)
{
    m_font.setWeight(QFont::Bold);
    m_label = new QLabel(this);
    // Virtual dispatch does not reach a subclass from a constructor, so the call names its class.
    // Without an image file the first rendering waits for a resize, new colours or a selection.
    if (!m_imageFile.isEmpty())
        ZuGuiMovie::renderStrip(width(), height());
    if (value) {
        // A plain pointer that is never reset, so the value must outlive this widget.
        m_value = value;
        m_value->connectListener(this);
    }
}

ZuGuiMovie::~ZuGuiMovie()
{
    // The label is a child and goes with the widget; the image has no parent and must be deleted
    // here.
    delete m_stripImage;
}

void ZuGuiMovie::setColors(const QColor& selectedText, const QColor& unselectedText, const QColor& selectedShadow,
                           const QColor& unselectedShadow, int shadowOffset)
{
    m_selectedTextColor = selectedText;
    m_unselectedTextColor = unselectedText;
    m_selectedShadowColor = selectedShadow;
    m_unselectedShadowColor = unselectedShadow;
    m_shadowOffset = shadowOffset;
    renderStrip(width(), height());
}

void ZuGuiMovie::setCurrentIndex(int index)
{
    const int count = m_texts.size();
    if (index < 0 || index >= count) {
        update();
        return;
    }
    if (m_value && !m_inUpdate) {
        // Index 2 of 4 tabs is written as 0.5. m_currentIndex stays unchanged here; it is set when
        // valueChanged calls this method again.
        m_value->setValue(double(index) / double(count));
        update();
        return;
    }
    m_currentIndex = index;
    renderStrip(width(), height());
    // Sent after the index is stored, and also when the same index is chosen again.
    emit indexChanged(m_currentIndex);
    update();
}

void ZuGuiMovie::setButtonSpacing(int) {}

void ZuGuiMovie::setButtonFont(const QFont&) {}

void ZuGuiMovie::renderStrip(int width, int height)
{
    const int count = m_texts.size();
    if (count < 1)
        return;
    const int tabWidth = width / count;
    // The file's image is shrunk to one tab's width and height / count, and drawing stretches one
    // half of it over the full tab height. Four tabs in 200 by 40 give a 50 by 10 image with
    // frames 5 high.
    const int scaledHeight = height / count;
    // The file is read again only for a new size, or while no image is held: one that fails to
    // load is tried at each rendering.
    if (m_frameImage.isNull() || width != m_stripWidth || height != m_stripHeight) {
        m_frameImage = QImage(m_imageFile).scaled(tabWidth, scaledHeight, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
        setStripSize(width, height);
    }
    // Nothing to paint on before the strip has a size.
    if (width < 1 || height < 1)
        return;
    const int frameHeight = int(scaledHeight * 0.5);
    const QRect unselectedFrame(0, 0, tabWidth, frameHeight);
    const QRect selectedFrame(0, frameHeight, tabWidth, frameHeight);

    // After dropLabel there is no label, and none is made again.
    if (m_label) {
        delete m_label;
        m_label = new QLabel(this);
        m_label->resize(width, height);
    }
    delete m_stripImage;
    // With no background image the strip still needs an alpha channel, so that only the texts
    // cover what lies behind.
    const QImage::Format format = m_frameImage.isNull() ? QImage::Format_ARGB32_Premultiplied : m_frameImage.format();
    m_stripImage = new QImage(width, height, format);
    // A new QImage has undefined pixels, so it is cleared before anything is painted.
    m_stripImage->fill(0);
    QPainter painter(m_stripImage);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // Two thirds of the height: 30 gives 20 pixels. A height of 1 would give 0, which is no valid
    // pixel size, hence the lower bound.
    m_font.setPixelSize(qMax(1, 2 * height / 3));
    m_font.setStyleHint(QFont::AnyStyle, QFont::PreferQuality);
    // Replaces the pixel size with the point size of the font Qt actually matched.
    m_font.setPointSizeF(QFontInfo(m_font).pointSizeF());
    m_font.setStyleHint(QFont::AnyStyle, QFont::PreferQuality);
    painter.setFont(m_font);

    for (int i = 0; i < count; ++i) {
        const QRect tab(i * tabWidth, 0, tabWidth, height);
        const bool selected = i == m_currentIndex;
        const QColor& text = selected ? m_selectedTextColor : m_unselectedTextColor;
        const QColor& shadow = selected ? m_selectedShadowColor : m_unselectedShadowColor;
        if (!m_frameImage.isNull())
            painter.drawImage(tab, m_frameImage, selected ? selectedFrame : unselectedFrame);
        if (shadow.isValid()) {
            painter.setPen(shadow);
            // The shadow goes under the text. Only the left and top edges move, so centred text
            // shifts by half the offset: 2 moves it by 1 pixel.
            painter.drawText(tab.adjusted(m_shadowOffset, m_shadowOffset, 0, 0), kTextAlignment, m_texts.at(i));
        }
        painter.setPen(text);
        painter.drawText(tab, kTextAlignment, m_texts.at(i));
    }
    painter.end();
    if (m_label) {
        m_label->resize(width, height);
        m_label->setPixmap(QPixmap::fromImage(*m_stripImage));
        m_label->show();
    }
}

void ZuGuiMovie::valueChanged(QGuiValue* value)
{
    // Other values are ignored, and so is a call that arrives during an update already running.
    if (value != m_value || !m_value || m_inUpdate)
        return;
    // While this is set, setCurrentIndex stores the index instead of writing the value again. With
    // four tabs 0.5 chooses tab 2; 1.0 gives 4, which is out of range and only repaints.
    m_inUpdate = true;
    // Truncated toward zero, so values just below 0 still choose tab 0.
    setCurrentIndex(int(m_value->value() * m_texts.size()));
    m_inUpdate = false;
}

void ZuGuiMovie::resizeEvent(QResizeEvent* event)
{
    renderStrip(event->size().width(), event->size().height());
}

// A strip narrower than its tab count (or not rendered yet) has frames 0
// pixels wide: the press chooses nothing.
void ZuGuiMovie::mousePressEvent(QMouseEvent* event)
{
    const int count = m_texts.size();
    const int frameWidth = count > 0 ? m_stripWidth / count : 0;
    if (frameWidth < 1)
        return;
    // Pixels left over by the division belong to no tab: with four tabs in 203 pixels, a press at
    // 201 gives index 4, which only repaints.
    setCurrentIndex(qRound(event->localPos().x()) / frameWidth);
}

void ZuGuiMovie::dropLabel()
{
    delete m_label;
    m_label = nullptr;
}

void ZuGuiMovie::setStripSize(int width, int height)
{
    m_stripWidth = width;
    m_stripHeight = height;
}
