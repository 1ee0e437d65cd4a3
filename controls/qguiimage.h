#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

// A clickable picture, or a coloured box with an optional text whose colour
// changes while the mouse is over it (once a hover colour is set).
class QGuiImage : public QWidget
{
    Q_OBJECT

public:
    // Fixed-size coloured box with a text.
    QGuiImage(QWidget* parent, const QColor& background, const QString& text, const QColor& textColor,
              int width, int height);
    // Fixed-size coloured box.
    QGuiImage(QWidget* parent, const QColor& background, int width, int height);
    // Picture sized to its image in device-independent pixels.
    QGuiImage(QWidget* parent, const QString& imageFile);

    void setHoverColor(const QColor& color);
    // The box's text (views write counts into badges); repaints.
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextAlignment(Qt::Alignment alignment);
    const QPixmap& pixmap() const { return m_pixmap; }
    bool isHovered() const { return m_hover; }

signals:
    void clicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QColor m_background;
    QColor m_textColor;
    QColor m_hoverColor;
    QString m_text;
    QRect m_textRect;
    Qt::Alignment m_textAlignment = Qt::AlignCenter;
    bool m_hoverColorSet = false;
    bool m_hover = false;
};
