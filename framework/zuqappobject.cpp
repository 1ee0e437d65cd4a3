/*
 * Builds the application object and ties it to the idle pump, then undoes both in reverse order on
 * destruction.
 */
#include "framework/zuqappobject.h"

#include "framework/zupluginapplication.h"
#include "framework/zupluginapplicationidle.h"

namespace {

const QString kOrganisation = QStringLiteral("Tarvik");
const QString kOrganisationDomain = QStringLiteral("tarvik.com");
const QString kApplication = QStringLiteral("Orvanta");
const QString kVersion = QStringLiteral("1.0.0");

// Touched only on the host's GUI thread.
ZuQAppObject* liveObject = nullptr;

} // namespace

ZuQAppObject::ZuQAppObject(ZuObject* owner, const QString& name)
    : ZuObject(QStringLiteral("ZuQAppObject"), owner)
{
    m_application = new ZuPluginApplication(this, 0, nullptr, kOrganisation,
                                            kOrganisationDomain, kApplication, name, kVersion);
    // The pump must exist by now, as registration is not tried again here; setClient ignores this
    // object if another client is registered.
    if (ZuPluginApplicationIdle* idle = ZuPluginApplicationIdle::instance())
        idle->setClient(this);
    liveObject = this;
}

ZuQAppObject::~ZuQAppObject()
{
    if (ZuPluginApplicationIdle* idle = ZuPluginApplicationIdle::instance())
        idle->removeClient(this);
    if (m_application) {
        // Gives up the creator's reference; with no other holder the count goes from 1 to 0 and
        // the application is deleted.
        m_application->release();
        m_application = nullptr;
    }
    // A newer object may have taken the pointer over, and it must stay registered then.
    if (liveObject == this)
        liveObject = nullptr;
}

ZuQAppObject* ZuQAppObject::instance()
{
    return liveObject;
}
