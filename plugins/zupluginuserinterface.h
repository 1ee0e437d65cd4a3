#pragma once

class QPoint;
class QSize;
class QWidget;

// The editor side of a plug-in: what a plug-in view frame asks of the
// window that shows the plug-in.
class ZuPluginUserInterface
{
public:
    ZuPluginUserInterface();
    virtual ~ZuPluginUserInterface();

    ZuPluginUserInterface(const ZuPluginUserInterface&) = delete;
    ZuPluginUserInterface& operator=(const ZuPluginUserInterface&) = delete;

    // The editor's widget.
    virtual QWidget* editorWidget() = 0;
    // Puts the editor into another widget.
    virtual void reparentEditor(QWidget* parent) = 0;
    // Geometry of the editor.
    virtual void setEditorSize(const QSize& size) = 0;
    virtual void moveEditor(const QPoint& position) = 0;
    // Whether the editor is the active window.
    virtual bool isEditorActive() const = 0;
};
