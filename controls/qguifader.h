#pragma once

#include "framework/qguicontrol.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A bound fader: a handle image slides along a background image. A press
// puts the handle under the cursor and a drag moves it; Ctrl+click restores
// the default. With the exponential scale on, positions follow the squared
// curve (value 0.75 sits at 0.9375 of the track).
class QGuiFader : public QWidget, public QGuiControl
{
    Q_OBJECT

public:
    // An invalid track rectangle takes the background's size; the handle
    // offset is added wherever the handle is drawn. A half-transparent
    // handle is drawn at alpha 128.
    QGuiFader(QWidget* parent, const QString& backgroundFile, const QString& handleFile,
              bool handleHalfTransparent, const QRect& track, const QPoint& handleOffset);

    // The top-left point at which the handle is drawn for the value.
    QPoint handlePosition(double value) const;

    void setExpScale(bool on) { m_expScale = on; }
    bool expScale() const { return m_expScale; }
    // Wider than high.
    bool isHorizontal() const { return m_rect.width() > m_rect.height(); }
    bool isDragging() const { return m_dragging; }
    QRect track() const { return m_rect; }

    void updateControl(double value) override;

public slots:
    // Rescales both images from their unscaled copies and resizes the track;
    // (1, 1) restores the unscaled track exactly.
    void scaleControl(double widthScaler, double heightScaler);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A double-click does nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QSize handleSize() const;

    QPixmap m_background;
    QPixmap m_unscaledBackground;
    QPixmap m_handle;
    QPixmap m_unscaledHandle;
    QRect m_rect;
    QSize m_unscaledSize;
    QPoint m_handleOffset;
    QString m_backgroundFile;
    QString m_handleFile;
    bool m_expScale = false;
    bool m_dragging = false;
};
