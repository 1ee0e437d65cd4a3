/*
 * Reads and writes small named values kept inside a host object, grouped in attribute lists stored
 * under a section key. The getters fetch the section's list through sectionList, directly or by
 * way of int64Attribute, read one key and release the list. The setters share writeAttribute,
 * which edits an existing list or builds and stores a new one. All of them use the main interface
 * queried at construction and released in the destructor; without it reads find nothing and writes
 * do nothing.
 */
#include "host/project/zumox3hostprojectnode.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/fvariant.h"
#include "framework/zumox3ihostfactory.h"
#include "host/hostapi/ihostobject.h"
#include "host/access/hostinterface.h"

ZuMox3HostProjectNode::ZuMox3HostProjectNode(const QString& name, ZuObject* owner,
                                             Tarvik::FUnknown* hostObject)
    : ZuNode(name, nullptr, owner)
    , m_mainInterface(queryHost<Tarvik::IHostObject>(hostObject))
{
}

ZuMox3HostProjectNode::~ZuMox3HostProjectNode()
{
    releaseInterface(m_mainInterface);
}

Tarvik::IHostAttributeList* ZuMox3HostProjectNode::sectionList(Tarvik::IHostObject* object,
                                                                const QByteArray& key, bool* exists)
{
    if (exists)
        *exists = false;
    if (!object)
        return nullptr;
    Tarvik::FVariant value;
    if (object->getAttribute(key.constData(), value) != Tarvik::kResultOk)
        return nullptr;
    // Set before the value is known to be a list, so a null result with exists true means the key
    // holds something else, which writeAttribute must not overwrite.
    if (exists)
        *exists = true;
    // The query brings a reference of its own, which outlives the local variant; the caller has to
    // release it.
    return queryHost<Tarvik::IHostAttributeList>(value.object());
}

bool ZuMox3HostProjectNode::storeSection(Tarvik::IHostObject* object, const QByteArray& key,
                                         Tarvik::IHostAttributeList* list)
{
    if (!object || !list)
        return false;
    Tarvik::FVariant value;
    value.setObject(list);
    return object->setAttribute(key.constData(), value, kSetAttributeFlag) == Tarvik::kResultOk;
}

QString ZuMox3HostProjectNode::stringAttribute(const QString& section, const QString& key)
{
    Tarvik::IHostAttributeList* list = sectionList(m_mainInterface, section.toUtf8());
    if (!list)
        return QString();
    const std::optional<std::string> text = Tarvik::attributeGetString8(list, key.toUtf8().constData());
    // The text is already a copy in its own std::string, so the list can go before the result is
    // used.
    list->release();
    return text ? QString::fromStdString(*text) : QString();
}

bool ZuMox3HostProjectNode::int64Attribute(const QString& section, const QString& key, std::int64_t& out)
{
    Tarvik::IHostAttributeList* list = sectionList(m_mainInterface, section.toUtf8());
    if (!list)
        return false;
    const bool found = Tarvik::attributeGetInt64(list, key.toUtf8().constData(), out);
    list->release();
    return found;
}

bool ZuMox3HostProjectNode::int32Attribute(const QString& section, const QString& key, std::int32_t& out)
{
    // Read into a local so that out keeps its old value when the key is missing.
    std::int64_t value = 0;
    if (!int64Attribute(section, key, value))
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool ZuMox3HostProjectNode::boolAttribute(const QString& section, const QString& key, bool& out)
{
    std::int64_t value = 0;
    if (!int64Attribute(section, key, value))
        return false;
    // A stored 0 gives false; 1, 2 or -1 all give true.
    out = value != 0;
    return true;
}

template <typename Write>
void ZuMox3HostProjectNode::writeAttribute(const QString& section, Write write)
{
    if (!m_mainInterface)
        return;
    const QByteArray key = section.toUtf8();
    bool exists = false;
    Tarvik::IHostAttributeList* list = sectionList(m_mainInterface, key, &exists);
    if (list) {
        // An existing list is written in place and not stored again, so the change relies on this
        // being the host's own list and not a copy.
        write(list);
        list->release();
        return;
    }
    if (exists)
        return; // a value that is no list is never replaced
    ZuMox3IHostFactory* factory = ZuMox3IHostFactory::instance();
    list = hostService<Tarvik::IHostAttributeList>(factory ? factory->hostContext() : nullptr);
    if (!list)
        return;
    // Filled before it is stored, so the host object receives a list that already has its first
    // value; the local reference is dropped only after that.
    write(list);
    storeSection(m_mainInterface, key, list);
    list->release();
}

void ZuMox3HostProjectNode::setStringAttribute(const QString& section, const QString& key, const QString& value)
{
    writeAttribute(section, [&](Tarvik::IHostAttributeList* list) {
        Tarvik::attributeSetString8(list, key.toUtf8().constData(), value.toUtf8().constData());
    });
}

void ZuMox3HostProjectNode::setInt64Attribute(const QString& section, const QString& key, std::int64_t value)
{
    writeAttribute(section, [&](Tarvik::IHostAttributeList* list) {
        Tarvik::attributeSetInt64(list, key.toUtf8().constData(), value);
    });
}

void ZuMox3HostProjectNode::setString16Attribute(const QString& section, const QString& key, const QString& value)
{
    writeAttribute(section, [&](Tarvik::IHostAttributeList* list) {
        Tarvik::attributeSetString16(list, key.toUtf8().constData(), reinterpret_cast<const char16_t*>(value.utf16()));
    });
}

bool ZuMox3HostProjectNode::string16Attribute(const QString& section, const QString& key, QString& out)
{
    Tarvik::IHostAttributeList* list = sectionList(m_mainInterface, section.toUtf8());
    if (!list)
        return false;
    const std::optional<std::u16string> text = Tarvik::attributeGetString16(list, key.toUtf8().constData());
    list->release();
    if (!text)
        return false;
    // Assigned only on success, so the caller's earlier text survives a missing key.
    out = QString::fromStdU16String(*text);
    return true;
}
