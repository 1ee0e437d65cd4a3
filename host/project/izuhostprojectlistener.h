#pragma once

class IZuHostProject;

// An object told about the host's projects by the host access.
class IZuHostProjectListener
{
public:
    // A mirror was made or became the active project.
    virtual void projectActivated(IZuHostProject* project) = 0;
    virtual void projectDeactivated(IZuHostProject* project) = 0;
    // False keeps the host's project open.
    virtual bool canCloseProject() = 0;
    // The mirror is released right after.
    virtual void projectClosed(IZuHostProject* project) = 0;

protected:
    ~IZuHostProjectListener() = default;
};
