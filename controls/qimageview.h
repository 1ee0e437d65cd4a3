#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A plain picture (the about box), fixed to its image's size in pixels; its
// images ship without "@2x" variants.
class QImageView : public QWidget
{
    Q_OBJECT

public:
    // Loads the image (a file or resource path) through the control image
    // cache; an image that cannot be read leaves the view empty at 0 x 0.
    QImageView(const QString& imageFile, QWidget* parent = nullptr);

    const QPixmap& pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
