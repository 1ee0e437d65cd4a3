#pragma once

#include "controls/qguilabel.h"

#include <QPixmap>

// A clickable, non-editable label over its own background image (or a
// filled, bordered background without one); a left click sets the
// mirrored value to 1.
class QBackgroundLabel : public QGuiLabel
{
    Q_OBJECT

public:
    // The label takes the image's size (device-independent pixels).
    QBackgroundLabel(QWidget* parent, const QString& imageFile);

    const QPixmap& image() const { return m_image; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
};
