#pragma once

#include <QString>

#include <utility>

class ZuHostWindow;
class ZuMox3Window;

// Told when a host window opened through the window handler closes.
class IZuMox3WindowListener
{
public:
    virtual void hostWindowClosed(ZuHostWindow* window) = 0;

protected:
    ~IZuMox3WindowListener() = default;
};

// Host windows made from window templates, as the process object asks for
// them.
class IZuMox3ComponentWindowHandler
{
public:
    // Width and height.
    using WindowSize = std::pair<int, int>;

    // The listener is borrowed; null for none.
    virtual void setWindowListener(IZuMox3WindowListener* listener) = 0;
    // A fixed-size or a sizable window named name + "Window" whose one
    // view is named name; the new wrapper, or null.
    virtual ZuMox3Window* openWindow(const QString& name, const QString& title, WindowSize size) = 0;
    virtual ZuMox3Window* openSizableWindow(const QString& name, const QString& title, WindowSize size) = 0;

protected:
    ~IZuMox3ComponentWindowHandler() = default;
};
