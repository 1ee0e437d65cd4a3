#pragma once

#include "framework/zuobject.h"

#include <QPointer>
#include <QWidget>

class ZuMediaProject;

// The mixer page of one media project. So far it only holds its project.
class ZuMediaMixerView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    ZuMediaMixerView(ZuMediaProject* project, QWidget* parent, ZuObject* owner);

    // Null once the project is destroyed.
    ZuMediaProject* project() const { return m_project; }

private:
    QPointer<ZuMediaProject> m_project;
};
