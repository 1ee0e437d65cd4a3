#pragma once

#include <QWidget>

class QImageView;

// The small about view of a main window: one image at its own size; any
// click asks for it to close.
class ZuGenericPlugAboutView : public QWidget
{
    Q_OBJECT

public:
    ZuGenericPlugAboutView(const QString& imagePath, QWidget* parent);

    QImageView* imageView() const { return m_imageView; }

signals:
    void closeRequest();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImageView* m_imageView = nullptr;
};
