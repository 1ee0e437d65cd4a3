#pragma once

#include "moxcontrollerpart.h"
#include "moxplugobject.h"
#include "moxport.h"
#include "plugins/host/iplugmidimapping.h"

// The edit controller of a test plug-in: the editor, the gain's MIDI
// mapping and a connection point.
class MoxController : public MoxPlugObject
{
public:
    MoxController();
    ~MoxController() override;

protected:
    void* answer(const Tarvik::TUID& iid) override;

private:
    class MappingPart : public MoxPart<Tarvik::Mox::IPlugMidiMapping>
    {
    public:
        using MoxPart::MoxPart;
        Tarvik::tresult parameterForController(std::int32_t busIndex, std::int16_t channel, std::int16_t controller,
                                               Tarvik::Mox::ParamID& id) override;
    };

    MoxControllerPart m_controller{this};
    MappingPart m_mapping{this};
    MoxPort m_port{this, "controllerport"};
};
