#pragma once

#include "moxunknown.h"
#include "plugins/host/iplugfactory3.h"

// The module's class factory, third revision: one class, the gain or the
// instrument. One object per module, handed out with a reference each time.
class MoxFactory : public MoxUnknown
{
public:
    // The factory with one more reference (made on first use).
    static Tarvik::IPlugFactory* obtain();
    ~MoxFactory() override;

protected:
    void* answer(const Tarvik::TUID& iid) override;

private:
    MoxFactory();

    class Part : public MoxPart<Tarvik::IPlugFactory3>
    {
    public:
        using MoxPart::MoxPart;
        Tarvik::tresult factoryInfo(Tarvik::PlugFactoryInfo* info) override;
        std::int32_t classCount() override;
        Tarvik::tresult classInfo(std::int32_t index, Tarvik::PlugClassInfo* info) override;
        Tarvik::tresult createInstance(const Tarvik::TUID& classId, const Tarvik::TUID& interfaceId,
                                       void** obj) override;
        Tarvik::tresult classInfo2(std::int32_t index, Tarvik::PlugClassInfo2* info) override;
        Tarvik::tresult reserved1() override;
        Tarvik::tresult setHost(Tarvik::FUnknown* context) override;
    };

    Part m_part{this};
};
