#pragma once

#include "framework/sdkbase/ihostattributelist.h"
#include "simhost/simobject.h"

#include <QMap>
#include <QString>

#include <memory>
#include <string>

namespace SimHost {

// The host's attribute list, kept in memory. Texts are copied in; an object
// value is held with a reference, and every read of it gives the same object.
class SimAttributeList : public SimObject, public Tarvik::IHostAttributeList
{
public:
    explicit SimAttributeList(SimLog* log, const QString& name = QStringLiteral("attributes"));

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult set(Tarvik::AttrID id, const Tarvik::FVariant& value) override;
    // An object comes with one reference for the caller (an owning variant).
    Tarvik::tresult get(Tarvik::AttrID id, Tarvik::FVariant& value) override;

    // The host's own access, not logged.
    Tarvik::tresult store(Tarvik::AttrID id, const Tarvik::FVariant& value);
    Tarvik::tresult load(Tarvik::AttrID id, Tarvik::FVariant& value) const;

    QStringList keys() const { return m_values.keys(); }

    struct Value
    {
        std::uint16_t type = Tarvik::FVariant::kEmpty;
        std::int64_t integer = 0;
        double number = 0.0;
        std::string text8;
        std::u16string text16;
        Tarvik::FUnknown* object = nullptr;
    };

    // What a saved project keeps of a list: the values, nested lists as
    // copies; other objects cannot be saved and are left out.
    struct Snapshot
    {
        QMap<QString, Value> values;
        QMap<QString, std::shared_ptr<const Snapshot>> lists;
    };
    Snapshot snapshot() const;
    // A new list with the snapshot's values (one reference for the caller).
    static SimAttributeList* fromSnapshot(SimLog* log, const Snapshot& snapshot);

private:
    ~SimAttributeList() override;

    void drop(Value& value);

    QMap<QString, Value> m_values;
};

} // namespace SimHost
