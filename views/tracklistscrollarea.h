#pragma once

#include <QScrollArea>

// Holds the track header column. Neither the wheel nor the keyboard
// scrolls it: the events go on to the parents, and the column follows the
// clip canvas through ZuMediaTrackListView::setYOffset.
class TrackListScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit TrackListScrollArea(QWidget* parent = nullptr);

public slots:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ignoreEvent(QEvent* event);
};
