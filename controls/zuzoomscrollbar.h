#pragma once

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

// Scroll bar with small auto-repeating "+" and "-" buttons just inside its
// arrow buttons, for zooming the view it scrolls.
class ZuZoomScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    ZuZoomScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    QPushButton* zoomInButton() const { return m_zoomIn.data(); }
    QPushButton* zoomOutButton() const { return m_zoomOut.data(); }

signals:
    void zoomInPressed();
    void zoomOutPressed();

public slots:
    void zoomIn();
    void zoomOut();
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QPushButton> m_zoomIn;
    QPointer<QPushButton> m_zoomOut;
};
