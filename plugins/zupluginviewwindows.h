#pragma once

#include "framework/zuobject.h"

#include <QString>

class ZuPluginUserInterface;

// Puts a plug-in instance's main view into a native window another client
// owns: the view's native window becomes a frameless child of it at (0, 0)
// and is shown; a parent window of this process gets the view as its Qt
// child at (0, 0). While attached it keeps the instance alive.
class ZuPluginViewWindows : public ZuObject
{
public:
    // instance: an object with a ZuPluginBaseInstance part, which makes
    // the view; not retained until attach.
    ZuPluginViewWindows(ZuObject* owner, ZuObject* instance, int width, int height, const QString& viewName);
    // Detaches.
    ~ZuPluginViewWindows() override;

    // Embeds the instance's view (made on the first call) into parent.
    void attach(void* parent);
    // Deletes the view and lets the instance go.
    void detach();
    void resizeView(int width, int height);

    // The view's user interface; null before the first attach.
    ZuPluginUserInterface* widget() const { return m_userInterface; }
    bool isAttached() const { return m_attached; }

    // The size the embedding side asked for, and the view's name.
    int width() const { return m_width; }
    int height() const { return m_height; }
    QString viewName() const { return m_viewName; }

private:
    QString m_viewName;
    int m_width = 0;
    int m_height = 0;
    ZuObject* m_instance = nullptr;
    ZuPluginUserInterface* m_userInterface = nullptr;
    bool m_attached = false;
};
