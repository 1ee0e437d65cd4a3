#pragma once

#include "moxplugobject.h"
#include "plugins/host/iplugeditcontroller.h"

// The edit controller interface of a test plug-in (of its controller, or of
// the component that is its own controller). The instrument's "editor" is
// a MoxEditorView; the gain has no editor.
class MoxControllerPart : public MoxPart<Tarvik::Mox::IPlugEditController>
{
public:
    explicit MoxControllerPart(MoxPlugObject* owner) : MoxPart(owner), m_plug(owner) {}

    Tarvik::tresult initialize(Tarvik::FUnknown* context) override;
    Tarvik::tresult terminate() override;
    Tarvik::tresult reserved1() override;
    Tarvik::tresult reserved2() override;
    Tarvik::tresult reserved3() override;
    Tarvik::tresult reserved4() override;
    Tarvik::tresult reserved5() override;
    Tarvik::tresult reserved6() override;
    Tarvik::tresult reserved7() override;
    Tarvik::tresult reserved8() override;
    Tarvik::tresult reserved9() override;
    Tarvik::tresult reserved10() override;
    Tarvik::tresult reserved11() override;
    Tarvik::tresult reserved12() override;
    Tarvik::IPlugView* createView(Tarvik::FIDString name) override;

private:
    MoxPlugObject* m_plug;
};
