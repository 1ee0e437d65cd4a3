#pragma once

#include "framework/sdkbase/ihostattributelist.h"
#include "simhost/simobject.h"

#include <QMap>
#include <QString>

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

    QStringList keys() const { return m_values.keys(); }

private:
    ~SimAttributeList() override;

    struct Value
    {
        std::uint16_t type = Tarvik::FVariant::kEmpty;
        std::int64_t integer = 0;
        double number = 0.0;
        std::string text8;
        std::u16string text16;
        Tarvik::FUnknown* object = nullptr;
    };

    void drop(Value& value);

    QMap<QString, Value> m_values;
};

} // namespace SimHost
