/*
 * Joins the reference counting and interface look-up of SimObject to the signature-map calls; the
 * signature is fixed at construction, and only the failing switch changes afterwards.
 */
#pragma once

#include "host/hostapi/ihostsignaturemap.h"
#include "simhost/simobject.h"

namespace SimHost {

// A project's signature map with one time signature; it can be told to
// fail its look-ups.
class SimSignatureMap : public SimObject, public Tarvik::IHostSignatureMap
{
public:
    SimSignatureMap(SimLog* log, int numerator, int denominator);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // The reserved slots share one helper and differ only in the number they pass.
    Tarvik::tresult reserved4() override { return reserved(4); }
    Tarvik::tresult reserved5() override { return reserved(5); }
    Tarvik::tresult reserved6() override { return reserved(6); }
    Tarvik::tresult reserved7() override { return reserved(7); }
    Tarvik::tresult reserved8() override { return reserved(8); }
    Tarvik::tresult signatureAt(double position, Tarvik::HostSignatureRecord* record) override;

    // Applies from the next look-up until switched back; the stored signature is kept meanwhile.
    void setFailing(bool failing) { m_failing = failing; }

private:
    // Private, so outside code cannot delete the object or place it on the stack; users go through
    // release().
    ~SimSignatureMap() override = default;

    Tarvik::tresult reserved(int slot);

    // Kept as int and narrowed to 16 bits when a record is filled, so values must fit that range.
    int m_numerator;
    int m_denominator;
    bool m_failing = false;
};

} // namespace SimHost
