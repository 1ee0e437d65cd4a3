#pragma once

#include "framework/sdkbase/iplugframe.h"

#include <atomic>

class ZuMox3PluginView;

// The frame a Mox plug-in's editor view asks for a new size. It outlives
// its widget while the plug-in holds a reference; then it refuses.
class ZuMox3PluginFrame final : public Tarvik::IPlugFrame
{
public:
    // Widest and highest size a plug-in may ask for.
    static constexpr long kMaxViewSize = 16384;

    // One reference, the widget's. The editor view is not retained: it is
    // only compared.
    ZuMox3PluginFrame(ZuMox3PluginView* widget, Tarvik::IPlugView* editorView, int extraHeight);

    // FUnknown and IPlugFrame.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    std::int32_t addRef() override;
    std::int32_t release() override;
    // kResultFalse for another view, no rectangle, a widget that is gone or
    // a size outside 1 to kMaxViewSize; otherwise the widget follows.
    Tarvik::tresult requestResize(Tarvik::IPlugView* view, Tarvik::ViewRect* rect) override;

    // The widget is gone.
    void clearWidget() { m_widget = nullptr; }
    int extraHeight() const { return m_extraHeight; }

private:
    ~ZuMox3PluginFrame() = default;

    std::atomic<std::int32_t> m_refCount{1};
    ZuMox3PluginView* m_widget = nullptr;
    Tarvik::IPlugView* m_editorView = nullptr;
    int m_extraHeight = 0;
};
