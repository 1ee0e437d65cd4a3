#pragma once

// Commands the product's plug-in object asks its host to run.
class IZuPlugHostAction
{
public:
    // The host's File New and File Save.
    virtual void newProject() = 0;
    virtual void saveProject() = 0;

protected:
    // Never deleted through this interface.
    ~IZuPlugHostAction() = default;
};
