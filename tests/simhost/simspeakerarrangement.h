#pragma once

#include "host/hostapi/ihostspeakerarrangement.h"
#include "simhost/simobject.h"

#include <QVector>

namespace SimHost {

// A speaker-arrangement object made on request: a list of bitmasks.
class SimSpeakerArrangement : public SimObject, public Tarvik::IHostSpeakerArrangement
{
public:
    explicit SimSpeakerArrangement(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // Setting replaces the list with one entry.
    Tarvik::tresult setArrangement(std::uint64_t arrangement) override;
    std::int32_t countEntries() override;
    std::uint64_t entry(std::int32_t index) override;

    // The host's own filling.
    void fill(const QVector<std::uint64_t>& entries) { m_entries = entries; }
    // The list as the host reads it (not logged).
    QVector<std::uint64_t> entries() const { return m_entries; }

private:
    ~SimSpeakerArrangement() override = default;

    QVector<std::uint64_t> m_entries;
};

} // namespace SimHost
