#pragma once

#include <QWidget>

// One line of the workspace's drop indicator: drawn along the widget's
// longer side and transparent for the mouse.
class CrosshairLine : public QWidget
{
    Q_OBJECT

public:
    static const QColor kLineColor;

    explicit CrosshairLine(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
