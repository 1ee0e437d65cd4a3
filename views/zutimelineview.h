#pragma once

#include <QWidget>

// The time ruler above the lanes; the lanes take their scale from it.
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
