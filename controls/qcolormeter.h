#pragma once

#include "framework/qguicontrol.h"

#include <QColor>
#include <QWidget>

// A bar showing the bound level in a colour that blends from the passive
// colour (level 0) to the active one (level 1), over a background colour;
// it grows from the left (horizontal) or from the bottom. Dragging sets the
// level, Ctrl+click restores the default first.
class QColorMeter : public QWidget, public QGuiControl
{
    Q_OBJECT

public:
    QColorMeter(QWidget* parent, const QColor& passive, const QColor& active, const QColor& background,
                bool horizontal);

    // The bar's colour at the level (clamped to 0..1), opaque.
    QColor blendedColor(double level) const;
    bool isHorizontal() const { return m_horizontal; }

    void updateControl(double value) override;

public slots:
    // Repaints; for owners that connect the value themselves.
    void valueChanged(QGuiValue* value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QColor m_passive;
    QColor m_active;
    QColor m_background;
    bool m_horizontal = false;
};
