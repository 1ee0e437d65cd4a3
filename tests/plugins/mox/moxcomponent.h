/*
 * Declares a component that presents its interfaces through parts held as value members, so they
 * are created and destroyed together with it. Each part gets the owner's pointer: activation and
 * bus queries go to one part, sample processing to another, while the connection point and the
 * optional edit controller reuse classes that the separate controller object also uses. The host
 * application sits in the base class, where the connection point and the controller part both
 * reach it. Processing state stays inside the processor part.
 */
#pragma once

#include "moxclasses.h"
#include "moxcontrollerpart.h"
#include "moxplugobject.h"
#include "moxport.h"
#include "plugins/host/iplugcomponent.h"
#include "plugins/host/iplugprocessor.h"

// The audio half of a test plug-in: its buses, switch and processing (the
// gain, or the instrument's note count), and its connection point. The own
// controller variant also answers as its edit controller.
class MoxComponent : public MoxPlugObject
{
public:
    MoxComponent();
    ~MoxComponent() override;

protected:
    void* answer(const Tarvik::TUID& iid) override;

private:
    class ComponentPart : public MoxPart<Tarvik::Mox::IPlugComponent>
    {
    public:
        explicit ComponentPart(MoxComponent* owner) : MoxPart(owner), m_component(owner) {}
        Tarvik::tresult initialize(Tarvik::FUnknown* context) override;
        Tarvik::tresult terminate() override;
        Tarvik::tresult controllerClassId(Tarvik::TUID& classId) override;
        Tarvik::tresult reserved1() override;
        std::int32_t busCount(std::int32_t mediaType, std::int32_t direction) override;
        Tarvik::tresult busInfo(std::int32_t mediaType, std::int32_t direction, std::int32_t index,
                                Tarvik::Mox::PlugBusInfo* info) override;
        Tarvik::tresult reserved2() override;
        Tarvik::tresult reserved3() override;
        Tarvik::tresult setActive(bool active) override;
        Tarvik::tresult reserved4() override;
        Tarvik::tresult reserved5() override;

    private:
        // The outer object, typed for this part. Inside this class the name means the owner, while
        // in MoxComponent the same name means this part.
        MoxComponent* m_component;
        int m_busInfoCalls = 0;
    };

    class ProcessorPart : public MoxPart<Tarvik::Mox::IPlugProcessor>
    {
    public:
        using MoxPart::MoxPart;
        Tarvik::tresult reserved1() override;
        Tarvik::tresult reserved2() override;
        Tarvik::tresult reserved3() override;
        Tarvik::tresult reserved4() override;
        Tarvik::tresult prepareProcessing(Tarvik::Mox::PlugProcessSetup* setup) override;
        Tarvik::tresult setProcessingActive(bool active) override;
        Tarvik::tresult process(Tarvik::Mox::PlugProcessData* data) override;
        Tarvik::tresult reserved5() override;

    private:
        // Audio thread.
        void applyGainChanges(Tarvik::Mox::PlugProcessData* data);
        void countNotes(Tarvik::Mox::PlugProcessData* data);
        void writeOutputs(Tarvik::Mox::PlugProcessData* data);

        // The gain and the note count are plain fields without atomics, so they belong to
        // whichever thread runs the processing calls.
        double m_gain = MoxClasses::kDefaultGain;
        int m_notes = 0;
    };

    // The parts receive this while the component is still being constructed, so their constructors
    // may store the pointer but not call into the owner. They are destroyed before the base class
    // releases the host.
    ComponentPart m_component{this};
    ProcessorPart m_processor{this};
    MoxPort m_port{this, "componentport"};
    MoxControllerPart m_ownController{this};
};
