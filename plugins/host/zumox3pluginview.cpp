/*
 * Embeds a plug-in's editor view in a native window and keeps the two sizes in step. Construction
 * hands the view its frame, reads its size, creates the window and attaches the view if it
 * supports the window type. Later size requests arrive through the frame at resizeWindow().
 */
#include "plugins/host/zumox3pluginview.h"

#include "framework/sdkbase/iplugview.h"
#include "platform/nativewindowhandle.h"
#include "plugins/host/zumox3pluginframe.h"

#include <QWindow>

ZuMox3PluginView::ZuMox3PluginView(Tarvik::IPlugView* editorView)
    : ZuAudioPluginView(nullptr), m_editorView(editorView)
{
    // Retained, so a view its node gives up meanwhile stays valid here.
    if (m_editorView)
        m_editorView->addRef();
    attach();
}

ZuMox3PluginView::~ZuMox3PluginView()
{
    if (m_frame) {
        // The view gives up the frame first; a plug-in that still holds a reference is then left
        // with a frame that has no widget.
        if (m_editorView)
            m_editorView->setHostFrame(nullptr);
        m_frame->clearWidget();
        m_frame->release();
    }
    if (m_editorView) {
        m_editorView->removed();
        m_editorView->release();
    }
}

void ZuMox3PluginView::attach()
{
    m_frame = new ZuMox3PluginFrame(this, m_editorView, m_extraHeight);
    if (!m_editorView)
        return;
    m_editorView->setHostFrame(m_frame);
    Tarvik::ViewRect rect;
    if (m_editorView->getRect(&rect) != Tarvik::kResultOk)
        return;
    // The plug-in's values: computed wide; a size it cannot have counts as 0.
    const long long width = static_cast<long long>(rect.right) - rect.left;
    const long long height = static_cast<long long>(rect.bottom) - rect.top;
    const auto outside = [](long long size) { return size < 1 || size > ZuMox3PluginFrame::kMaxViewSize; };
    // One bad side drops both: 0 by 600 becomes 100 by 500.
    if (outside(width) || outside(height))
        resize(kDefaultWidth, m_extraHeight + kDefaultHeight);
    else
        resize(static_cast<int>(width), m_extraHeight + static_cast<int>(height));
    // Forces the native window into being; the handle for the plug-in is taken from it on the next
    // line.
    winId();
    void* handle = nativeWindowHandle(windowHandle());
    if (m_editorView->supportsPlatformType(kWindowType) == Tarvik::kResultOk)
        m_editorView->attached(handle, kWindowType);
}

void ZuMox3PluginView::resizeWindow(long width, long height)
{
    if (width == this->width() && height == this->height())
        return;
    if (m_editorView) {
        Tarvik::ViewRect rect;
        rect.right = static_cast<std::int32_t>(width);
        rect.bottom = static_cast<std::int32_t>(height);
        m_editorView->setRect(&rect);
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (windowHandle()) {
        // Equal limits pin the window to the plug-in's size. They move before the geometry, which
        // would otherwise be held to the old limits.
        setMinimumSize(w, h);
        setMaximumSize(w, h);
        setGeometry(x(), y(), w, h);
    }
    resize(w, h + m_extraHeight);
    emit sizeChanged(width, height);
}
