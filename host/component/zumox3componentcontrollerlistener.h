#pragma once

// Told when the host's devices or project change under a controller.
class ZuMox3ComponentControllerListener
{
public:
    virtual void controllerChanged() = 0;

protected:
    ~ZuMox3ComponentControllerListener() = default;
};
