#pragma once

#include "host/hostapi/ihostprojectmanager.h"
#include "simhost/simattributelist.h"
#include "simhost/simobject.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

namespace SimHost {

class SimProject;

// The host's open projects and the notifications about them. The test plays
// the user through the steps below; each tells the registered notification
// objects (not held) in the order a host does, walking a copy of the list.
class SimProjectManager : public SimObject, public Tarvik::IHostProjectManager
{
public:
    explicit SimProjectManager(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    std::int32_t projectCount() override;
    Tarvik::IHostProjectDocument* projectAt(std::int32_t index) override;
    Tarvik::IHostProjectDocument* activeProject() override;
    Tarvik::tresult addProjectNotification(Tarvik::IProjectNotification* notification) override;
    Tarvik::tresult removeProjectNotification(Tarvik::IProjectNotification* notification) override;

    // A new project: opened; deactivated for the previous active one;
    // activated. The manager holds it until it is closed.
    SimProject* open(const QString& name, const QString& path = QString());
    // The project stored at the path, its sections restored, opened as
    // above; an open project of that path is activated instead. Null when
    // nothing was stored there and no file exists.
    SimProject* openFile(const QString& path);
    // Deactivated for another active project; activated.
    void activate(SimProject* project);
    // Deactivated for the active project, which then has none.
    void deactivate();
    // Asks every notification whether the project may close; the first
    // refusal stops, else the project closes. True when it closed.
    bool requestClose(SimProject* project);
    // Deactivated when the project is active; closed; released.
    void close(SimProject* project);
    // Stored for the project's storage notifications, then its sections are
    // kept under the path (the project's own when empty) and an empty file
    // is written there. False without a path or when the file fails.
    bool store(SimProject* project, const QString& path = QString());
    // Asks each notification object for its edit hook and tells it.
    void edited(SimProject* project, Tarvik::FUnknown* editedObject = nullptr, std::int32_t change = 0);

    SimProject* active() const { return m_active; }
    QVector<SimProject*> projects() const { return m_projects; }
    int notificationCount() const { return m_notifications.size(); }
    // Storage notifications still registered with open projects.
    int storageRegistrations() const;

private:
    ~SimProjectManager() override;

    struct Registered
    {
        Tarvik::IProjectNotification* notification;
        QString name;
    };

    SimProject* add(SimProject* project);
    // Calls the operation on every notification still registered; with
    // stopOnRefusal the first answer other than kResultOk stops the walk and
    // the result is false.
    bool tell(const QString& operation, SimProject* project,
              const std::function<Tarvik::tresult(Tarvik::IProjectNotification*)>& call,
              bool stopOnRefusal = false);
    // Visits the notifications still registered, over a copy of the list;
    // a visit answering false stops the walk, and the result is false.
    bool walk(const std::function<bool(const Registered&)>& visit);
    void logToModule(const QString& object, const QString& interfaceName, const QString& operation,
                     const QString& arguments) const;

    QVector<Registered> m_notifications;
    int m_registrations = 0;
    QVector<SimProject*> m_projects;
    SimProject* m_active = nullptr;
    QMap<QString, SimAttributeList::Snapshot> m_stored;
};

} // namespace SimHost
