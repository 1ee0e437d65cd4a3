#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A plain widget that shows one image at its own size.
class QImageView : public QWidget
{
    Q_OBJECT

public:
    // Loads the image from a file or resource path; an image that cannot be
    // read leaves the view empty with size 0 x 0.
    QImageView(const QString& imagePath, QWidget* parent = nullptr);

    const QPixmap& pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
};
