#pragma once

#include "framework/zuobject.h"

#include <QString>

class ZuMediaProject;

// Host-independent writer of media projects into the host's project.
class ZuHostProjectAdapter : public ZuObject
{
public:
    ZuHostProjectAdapter(const QString& name, ZuObject* owner);

    // Writes the media project into the host's project for the user (an
    // empty name: the project's current user).
    virtual void applyMediaProject(ZuMediaProject* mediaProject, const QString& userName) = 0;
};
