#pragma once

class QKeyEvent;
class QWidget;

// How an embedding object drives a view: the view's widget, its parent
// (a native window or a widget), its geometry and what it does with keys.
// Deleting the interface deletes the view.
class ZuPluginUserInterface
{
public:
    ZuPluginUserInterface();
    virtual ~ZuPluginUserInterface();

    ZuPluginUserInterface(const ZuPluginUserInterface&) = delete;
    ZuPluginUserInterface& operator=(const ZuPluginUserInterface&) = delete;

    // The view's widget, or null.
    virtual QWidget* widget() = 0;
    // The native window the view is embedded in (null: none); stored.
    virtual void setParentWindow(void* parent);
    // Gives the view a Qt parent; null takes it out again.
    virtual void setParentWidget(QWidget* parent) = 0;
    // No caller yet; the main view does nothing.
    virtual void updateView() = 0;

    // Geometry.
    virtual void resizeView(int width, int height) = 0;
    virtual void moveView(int x, int y) = 0;

    // Whether the view is the active window.
    virtual bool isViewActive() = 0;
    // Whether a key the view handled goes on to the host as well.
    virtual bool isHostKey(QKeyEvent* event);

    // No caller yet: the view's own widget, and three hooks.
    virtual QWidget* viewWidget() = 0;
    virtual void viewOpened();
    virtual bool canCloseView();
    virtual void viewClosed();

    void* parentWindow() const { return m_parentWindow; }

private:
    void* m_parentWindow = nullptr;
};
