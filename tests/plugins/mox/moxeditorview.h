#pragma once

#include "framework/sdkbase/iplugview.h"
#include "moxunknown.h"

// The instrument's editor: 400 x 300 until the host sets another size. Put
// into a parent X window, it makes a child window there on a connection of
// its own, painted in one colour by the X server (its background). It
// keeps a reference to its host frame, and asks it for a new size when the
// test hook says so.
class MoxEditorView : public MoxUnknown
{
public:
    // A new view with one reference.
    static Tarvik::IPlugView* create();
    ~MoxEditorView() override;

    // The test hook: the live view asks its frame for width x height.
    static Tarvik::tresult requestResize(std::int32_t width, std::int32_t height);

protected:
    void* answer(const Tarvik::TUID& iid) override;

private:
    MoxEditorView();

    class Part : public MoxPart<Tarvik::IPlugView>
    {
    public:
        explicit Part(MoxEditorView* owner) : MoxPart(owner), m_view(owner) {}
        Tarvik::tresult supportsPlatformType(Tarvik::FIDString type) override;
        Tarvik::tresult attached(void* parent, Tarvik::FIDString type) override;
        Tarvik::tresult removed() override;
        Tarvik::tresult wheel(float distance) override;
        Tarvik::tresult keyDown(char16_t key, std::int16_t keyCode, std::int16_t modifiers) override;
        Tarvik::tresult keyUp(char16_t key, std::int16_t keyCode, std::int16_t modifiers) override;
        Tarvik::tresult getRect(Tarvik::ViewRect* rect) override;
        Tarvik::tresult setRect(Tarvik::ViewRect* rect) override;
        Tarvik::tresult focusChanged(bool focused) override;
        Tarvik::tresult setHostFrame(Tarvik::IPlugFrame* frame) override;
        Tarvik::tresult sizeChangeAllowed() override;
        Tarvik::tresult constrainSize(Tarvik::ViewRect* rect) override;

    private:
        MoxEditorView* m_view;
    };

    // The X side: made in the parent, resized, gone.
    bool openWindow(unsigned long parent);
    void resizeWindow();
    void closeWindow();

    Part m_part{this};
    Tarvik::IPlugFrame* m_frame = nullptr;
    Tarvik::ViewRect m_rect;
    void* m_display = nullptr;
    unsigned long m_window = 0;
};
