/*
 * Provides the host context that plug-ins query for the host's name and for new messages and
 * attribute lists. The outer object registers itself as the process-wide instance and holds one
 * reference to an inner interface object, which does the answering. Since that inner object counts
 * its own references, it can outlive the outer one and uses nothing of it.
 */
#include "plugins/host/zumox3hostapplication.h"

#include "plugins/host/ihostapplication.h"
#include "plugins/host/zumox3hostattributelist.h"
#include "plugins/host/zumox3hostmessage.h"
#include "plugins/host/zumoxunknown.h"

#include <algorithm>

namespace {

const QString kHostName = QStringLiteral("Orvanta");

ZuMox3HostApplication* s_instance = nullptr;

} // namespace

// The interface part: answers the name and makes messages and lists.
class ZuMox3HostApplication::Interface final
    : public ZuMoxUnknown<Tarvik::Mox::IHostApplication, Tarvik::kResultFalse>
{
public:
    explicit Interface(const QString& name) : m_name(name) {}

    Tarvik::tresult name(char16_t* buffer) override
    {
        if (!buffer)
            return Tarvik::kInvalidArgument;
        // Leaves one unit for the terminator, so a longer name is cut. "Orvanta" has 7 units: they
        // fill 0 to 6 and the zero goes to index 7.
        const int length = std::min<int>(m_name.size(), kNameSize - 1);
        for (int i = 0; i < length; ++i)
            buffer[i] = m_name.at(i).unicode();
        buffer[length] = 0;
        return Tarvik::kResultOk;
    }

    Tarvik::tresult createInstance(const Tarvik::TUID& classId, const Tarvik::TUID& interfaceId,
                                   void** obj) override
    {
        if (!obj)
            return Tarvik::kResultFalse;
        // Class and interface must name the same type; a mixed pair gets null and kResultFalse.
        // The new object's first reference passes to the caller, who has to release it.
        if (classId == Tarvik::Mox::IMessage::iid && interfaceId == Tarvik::Mox::IMessage::iid) {
            *obj = static_cast<Tarvik::Mox::IMessage*>(new ZuMox3HostMessage);
            return Tarvik::kResultOk;
        }
        if (classId == Tarvik::Mox::IAttributeList::iid && interfaceId == Tarvik::Mox::IAttributeList::iid) {
            *obj = static_cast<Tarvik::Mox::IAttributeList*>(new ZuMox3HostAttributeList);
            return Tarvik::kResultOk;
        }
        *obj = nullptr;
        return Tarvik::kResultFalse;
    }

private:
    ~Interface() override = default;

    // Copied once: plug-in threads may ask while the GUI thread works.
    const QString m_name;
};

ZuMox3HostApplication::ZuMox3HostApplication(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuMox3HostApplication"), owner),
      m_interface(new Interface(kHostName))
{
    // A later object takes over from an earlier one.
    s_instance = this;
}

ZuMox3HostApplication::~ZuMox3HostApplication()
{
    // Without this test, destroying an older object would clear the reference to a newer one.
    if (s_instance == this)
        s_instance = nullptr;
    // Released, not deleted, because a plug-in may still hold a reference.
    m_interface->release();
}

ZuMox3HostApplication* ZuMox3HostApplication::instance()
{
    return s_instance;
}

QString ZuMox3HostApplication::hostName() const
{
    return kHostName;
}

Tarvik::Mox::IHostApplication* ZuMox3HostApplication::hostApplication() const
{
    return m_interface;
}
