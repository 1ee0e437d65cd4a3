#pragma once

#include "framework/zuobject.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class ZuMediaProject;

// The editor page of one media project. So far it only holds its project
// and the three colours the workspace gives its time ruler.
class ZuMediaProjectView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    // The project must not be null.
    ZuMediaProjectView(ZuMediaProject* project, QWidget* parent, ZuObject* owner);

    // Null once the project is destroyed.
    ZuMediaProject* project() const { return m_project; }

    // The time ruler's tick, marker and background colours.
    void setTimelineColors(const QColor& tick, const QColor& marker, const QColor& background);
    QColor tickColor() const { return m_tickColor; }
    QColor markerColor() const { return m_markerColor; }
    QColor backgroundColor() const { return m_backgroundColor; }

private:
    QPointer<ZuMediaProject> m_project;
    QColor m_tickColor;
    QColor m_markerColor;
    QColor m_backgroundColor;
};
