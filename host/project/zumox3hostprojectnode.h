#pragma once

#include "framework/zunode.h"

#include <QString>

#include <cstdint>

namespace Tarvik {
class FUnknown;
class IHostAttributeList;
class IHostObject;
}

// A node of the host project mirror that stands for one host object: its
// main interface, a unique id, the project session, and the attribute
// sections through which the mirror keeps its own data in the host's project.
class ZuMox3HostProjectNode : public ZuNode
{
    Q_OBJECT

public:
    // hostObject may be null; a host object without a main interface leaves none.
    ZuMox3HostProjectNode(const QString& name, ZuObject* owner, Tarvik::FUnknown* hostObject);
    ~ZuMox3HostProjectNode() override;

    // Values of a section; empty or false when the object, the section, a
    // list under it or the key is missing.
    virtual QString stringAttribute(const QString& section, const QString& key);
    virtual bool int64Attribute(const QString& section, const QString& key, std::int64_t& out);
    virtual bool int32Attribute(const QString& section, const QString& key, std::int32_t& out);
    virtual bool boolAttribute(const QString& section, const QString& key, bool& out);

    // Writes into the section's list, making the section when it is missing;
    // a section that holds no list is left alone.
    void setStringAttribute(const QString& section, const QString& key, const QString& value);
    void setInt64Attribute(const QString& section, const QString& key, std::int64_t value);
    // The same for a text kept as UTF-16.
    void setString16Attribute(const QString& section, const QString& key, const QString& value);
    bool string16Attribute(const QString& section, const QString& key, QString& out);

    void setUniqueId(std::int64_t id) { m_uniqueId = id; }
    std::int64_t uniqueId() const { return m_uniqueId; }
    void setProjectSessionValue(std::int64_t session) { m_projectSession = session; }
    std::int64_t projectSessionValue() const { return m_projectSession; }
    // No reference added.
    Tarvik::IHostObject* mainInterface() const { return m_mainInterface; }

    // The list of the section of a host object, with one reference, or
    // null; exists tells whether the object has the key at all.
    static Tarvik::IHostAttributeList* sectionList(Tarvik::IHostObject* object, const QByteArray& key,
                                                   bool* exists = nullptr);
    // Stores the list under the key as an object value (flag 1).
    static bool storeSection(Tarvik::IHostObject* object, const QByteArray& key,
                             Tarvik::IHostAttributeList* list);

    static constexpr std::int32_t kSetAttributeFlag = 1;

private:
    // The section's list for a write, made and stored when the section is
    // missing (then written through write before storing); null when
    // nothing may be written.
    template <typename Write>
    void writeAttribute(const QString& section, Write write);

    std::int64_t m_projectSession = 0;
    std::int64_t m_uniqueId = 0;
    Tarvik::IHostObject* m_mainInterface = nullptr;
};
