/*
 * Answers interface queries for a standalone edit controller by handing out one of its three
 * parts. The parts share the host application kept in the base class, and the MIDI mapping is
 * offered only when the module is not the instrument.
 */
#include "moxcontroller.h"

#include "moxclasses.h"
#include "moxlog.h"
#include "moxtexts.h"

MoxController::MoxController()
{
    moxLog("controller.created");
}

MoxController::~MoxController()
{
    moxLog("controller.deleted");
}

void* MoxController::answer(const Tarvik::TUID& iid)
{
    // Base interfaces that several parts could supply resolve to this one part, so repeated
    // queries for FUnknown yield the same pointer.
    if (iid == Tarvik::FUnknown::iid || iid == Tarvik::IPluginBase::iid
        || iid == Tarvik::Mox::IPlugEditController::iid)
        return static_cast<Tarvik::Mox::IPlugEditController*>(&m_controller);
    if (iid == Tarvik::Mox::IConnectionPoint::iid)
        return static_cast<Tarvik::Mox::IConnectionPoint*>(&m_port);
    // Only the gain maps a controller.
    if (iid == Tarvik::Mox::IPlugMidiMapping::iid && !moxIsInstrument())
        return static_cast<Tarvik::Mox::IPlugMidiMapping*>(&m_mapping);
    return nullptr;
}

Tarvik::tresult MoxController::MappingPart::parameterForController(std::int32_t busIndex, std::int16_t channel,
                                                                   std::int16_t controller, Tarvik::Mox::ParamID& id)
{
    moxLog("mapping.parameterForController %d %d %d", busIndex, channel, controller);
    // The channel is not checked, so the gain's controller maps on each channel of bus 0. A
    // refusal leaves id untouched.
    if (busIndex != 0 || controller != MoxClasses::kGainMidiController)
        return Tarvik::kResultFalse;
    id = MoxClasses::kGainParameter;
    return Tarvik::kResultOk;
}
