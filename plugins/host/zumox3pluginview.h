#pragma once

#include "plugins/host/zuaudiopluginview.h"

namespace Tarvik {
class IPlugView;
}
class ZuMox3PluginFrame;

// The editor widget of a Mox plug-in: attaches the plug-in's editor view to
// its own native window at construction and follows the plug-in's resize
// requests, which arrive through its frame. The editor view is retained
// while the widget shows it.
class ZuMox3PluginView : public ZuAudioPluginView
{
    Q_OBJECT

public:
    // Size of a plug-in that reports a width or height of 0.
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultHeight = 500;
    // The window type the editor is attached as: on X11 an X window id.
    static constexpr const char* kWindowType = "HWND";

    // The editor view may be null: the widget stays empty.
    explicit ZuMox3PluginView(Tarvik::IPlugView* editorView);
    // Detaches the editor view (frame cleared, removed) and releases it.
    ~ZuMox3PluginView() override;

    Tarvik::IPlugView* editorView() const { return m_editorView; }
    ZuMox3PluginFrame* frame() const { return m_frame; }

public slots:
    // The plug-in's editor gets the size; the widget follows and tells it.
    void resizeWindow(long width, long height) override;

private:
    void attach();

    int m_extraHeight = 0;
    ZuMox3PluginFrame* m_frame = nullptr;
    Tarvik::IPlugView* m_editorView = nullptr;
};
