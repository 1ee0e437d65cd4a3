#pragma once

#include <QWidget>

// The time ruler above the lanes as far as it is built: an empty widget at a
// fixed scale of one pixel per second, which the lanes take; it draws no
// ruler and does not zoom yet.
class ZuTimelineView : public QWidget
{
    Q_OBJECT

public:
    explicit ZuTimelineView(QWidget* parent = nullptr);

    // Horizontal zoom.
    double pixelsPerSecond() const { return m_pixelsPerSecond; }

private:
    double m_pixelsPerSecond = 1.0;
};
