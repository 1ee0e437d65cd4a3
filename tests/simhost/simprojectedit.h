#pragma once

#include "host/hostapi/ihostprojectedit.h"
#include "simhost/simobject.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace SimHost {

// The host's project edit hook: each edit the module begins is kept with
// its kind, its name and its operations, named by the objects' names.
class SimProjectEdit : public SimObject, public Tarvik::IHostProjectEdit
{
public:
    struct Edit
    {
        int kind = -1;
        QString name;
        QStringList operations;
    };

    explicit SimProjectEdit(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    // An edit released unnamed and without changes leaves no record, as
    // in a host's edit history.
    std::int32_t release() override;

    Tarvik::tresult begin(std::int32_t kind) override;
    Tarvik::tresult setName(Tarvik::FUnknown* project, const char16_t* name) override;
    // The object becomes the container's last child.
    Tarvik::tresult insert(Tarvik::FUnknown* container, Tarvik::FUnknown* object) override;
    // The object's member "container", with a reference, or null.
    Tarvik::FUnknown* containerOf(Tarvik::FUnknown* container, Tarvik::FUnknown* object) override;
    Tarvik::tresult move(Tarvik::FUnknown* object, Tarvik::FUnknown* container, std::int32_t flag) override;
    Tarvik::tresult reinsert(Tarvik::FUnknown* container, Tarvik::FUnknown* object) override;

    // The edits so far; an operation outside a begun edit opens one of kind -1.
    QVector<Edit> edits() const { return m_edits; }

private:
    ~SimProjectEdit() override = default;

    // Logs the operation and adds it to the current edit.
    void record(const QString& operation, const QString& arguments);
    // A simulated node's name, "null" or "foreign".
    static QString nameOf(Tarvik::FUnknown* object);

    QVector<Edit> m_edits;
};

} // namespace SimHost
