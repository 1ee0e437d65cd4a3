#pragma once

#include "host/hostapi/ihosttransport.h"
#include "host/hostapi/ihosttransportstate.h"
#include "simhost/simobject.h"

#include <QByteArray>
#include <QMap>
#include <QVector>

namespace SimHost {

class SimNode;

// The host's transport state: position in seconds, the recording state,
// named host values (nodes of type "value") and the registered transport
// slaves; the same object is the host's transport with its readings.
class SimTransport : public SimObject, public Tarvik::IHostTransportState, public Tarvik::IHostTransport
{
public:
    explicit SimTransport(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult addTransportSlave(Tarvik::ITransportSlave* slave) override;
    Tarvik::tresult removeTransportSlave(Tarvik::ITransportSlave* slave) override;
    Tarvik::tresult reserved6() override { return reserved(6); }
    Tarvik::tresult reserved7() override { return reserved(7); }
    Tarvik::tresult reserved8() override { return reserved(8); }
    double position() override;
    bool isRecording() override;
    Tarvik::tresult reserved11() override { return reserved(11); }
    Tarvik::tresult reserved12() override { return reserved(12); }
    Tarvik::tresult reserved13() override { return reserved(13); }
    double reservedReal14() override;
    double reservedReal15() override;
    Tarvik::tresult reserved16() override { return reserved(16); }
    bool reservedFlag17() override;
    Tarvik::tresult reserved18() override { return reserved(18); }
    Tarvik::tresult reserved19() override { return reserved(19); }
    Tarvik::tresult reserved20() override { return reserved(20); }
    Tarvik::tresult reserved21() override { return reserved(21); }
    Tarvik::tresult reserved22() override { return reserved(22); }
    Tarvik::tresult reserved23() override { return reserved(23); }
    Tarvik::tresult reserved24() override { return reserved(24); }
    Tarvik::tresult reserved25() override { return reserved(25); }
    Tarvik::tresult reserved26() override { return reserved(26); }
    Tarvik::tresult reserved27() override { return reserved(27); }
    Tarvik::tresult reserved28() override { return reserved(28); }
    Tarvik::tresult reserved29() override { return reserved(29); }
    Tarvik::tresult reserved30() override { return reserved(30); }
    Tarvik::tresult reserved31() override { return reserved(31); }
    Tarvik::FUnknown* findValue(const char* name) override;

    // IHostTransport: the readings, logged under that interface.
    double currentPosition() override;
    bool recordState() override;
    bool transportFlag() override;

    void setPosition(double seconds) { m_position = seconds; }
    // The user switches recording on or off; slaves see it at the next tick.
    void setRecording(bool on) { m_recording = on; }
    // The answer of the transport flag reading.
    void setTransportFlag(bool on) { m_transportFlag = on; }
    // The host's idle timer: each registered slave's idle operation, in
    // registration order.
    void tick();
    // The user starts the transport: each slave's transportStarted.
    void start();
    // The user stops the transport: each slave's transportStopped.
    void stop();
    int slaveCount() const { return m_slaves.size(); }
    // The answers of slots 14, 15 and 17.
    void setAnswers(double real14, double real15, bool flag17);
    // A named host value the transport hands out (held by the transport).
    SimNode* addValue(const QByteArray& name);
    // Simulated objects the values brought (the host's own).
    int ownObjectCount() const { return m_ownObjects; }

private:
    ~SimTransport() override;

    Tarvik::tresult reserved(int slot);
    // The slaves still registered, over a copy of the list.
    void tellSlaves(void (Tarvik::ITransportSlave::*call)());

    double m_position = 0.0;
    bool m_recording = false;
    double m_real14 = 0.0;
    double m_real15 = 0.0;
    bool m_flag17 = false;
    bool m_transportFlag = false;
    QVector<Tarvik::ITransportSlave*> m_slaves;
    QMap<QByteArray, SimNode*> m_values;
    int m_ownObjects = 0;
};

} // namespace SimHost
