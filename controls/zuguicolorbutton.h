#pragma once

#include "framework/qguicontrol.h"

#include <QColor>
#include <QFont>
#include <QWidget>

// Self-painted button with rounded corners, a vertical gradient (the on or
// off pair, or the hover pair while the mouse is over it) and a centred
// caption; bound to a value (0 off, 1 on) whose enabled state it follows.
class ZuGuiColorButton : public QWidget, public QGuiControl
{
    Q_OBJECT

public:
    ZuGuiColorButton(QWidget* parent, QGuiValue* value, bool pushStyle);

    void setColors(const QColor& frame, const QColor& offTop, const QColor& offBottom, const QColor& onTop,
                   const QColor& onBottom, const QColor& text);
    // Gradient while hovered; used from the first call on.
    void setAlternateColors(const QColor& hoverTop, const QColor& hoverBottom);
    // Caption font; used from the first call on.
    void setTextFont(const QFont& font);
    void setPushStyle(bool pushStyle) { m_pushStyle = pushStyle; }
    // Caption; the caller repaints.
    void setText(const QString& text) { m_text = text; }
    QString text() const { return m_text; }
    bool isHovered() const { return m_hover; }

    void updateControl(double value) override;

signals:
    void buttonPressed();
    void buttonReleased();
    void buttonStateChanged(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHover(bool hover);

    QString m_text;
    QFont m_textFont;
    QColor m_frameColor;
    QColor m_offTop;
    QColor m_offBottom;
    QColor m_onTop;
    QColor m_onBottom;
    QColor m_textColor;
    QColor m_hoverTop;
    QColor m_hoverBottom;
    bool m_textFontSet = false;
    bool m_hoverColorsSet = false;
    bool m_pushStyle = false;
    bool m_hover = false;
};
