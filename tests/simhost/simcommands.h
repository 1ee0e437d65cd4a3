#pragma once

#include "host/hostapi/ihostcommands.h"
#include "simhost/simobject.h"

#include <QVector>

#include <functional>

namespace SimHost {

// The host's menu commands: each executed command goes to the host's own
// handler (the simulated host's File menu); action handlers are not held.
class SimCommands : public SimObject, public Tarvik::IHostCommands
{
public:
    using Handler = std::function<Tarvik::tresult(const QString& category, const QString& name)>;

    SimCommands(SimLog* log, Handler handler);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult reserved4() override { return reserved(4); }
    Tarvik::tresult reserved5() override { return reserved(5); }
    Tarvik::tresult addActionHandler(Tarvik::IActionHandler* handler) override;
    Tarvik::tresult removeActionHandler(Tarvik::IActionHandler* handler) override;
    Tarvik::tresult executeCommand(const char* category, const char* name) override;

    int actionHandlerCount() const { return m_handlers.size(); }

private:
    ~SimCommands() override = default;

    Tarvik::tresult reserved(int slot);

    Handler m_handler;
    QVector<Tarvik::IActionHandler*> m_handlers;
};

} // namespace SimHost
