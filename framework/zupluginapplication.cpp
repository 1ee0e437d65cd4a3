/*
 * Prepares Qt in a process that may already have a Qt application. The constructor sets the names
 * first, then creates an application and installs itself as native event filter if none exists.
 * Otherwise m_application stays null, which tells the destructor that there is nothing to take
 * down.
 */
#include "framework/zupluginapplication.h"

#include "platform/zunativemessage.h"

#include <QApplication>

namespace {

const QByteArray kGenericMessage = QByteArrayLiteral("windows_generic_MSG");
const QByteArray kDispatcherMessage = QByteArrayLiteral("windows_dispatcher_MSG");

} // namespace

ZuPluginApplication::ZuPluginApplication(ZuObject* owner, int argc, char** argv,
                                         const QString& organisation, const QString& domain,
                                         const QString& application, const QString& setting,
                                         const QString& version)
    : ZuObject(QStringLiteral("ZuPluginApplication"), owner)
    , m_argc(argc)
{
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setOrganizationDomain(domain);
    QCoreApplication::setApplicationName(application);
    // An empty version leaves the one already set in place.
    if (!version.isEmpty())
        QCoreApplication::setApplicationVersion(version);
    setSetting(setting.toStdString());
    if (!QCoreApplication::instance()) {
        m_application = new QApplication(m_argc, argv);
        m_application->installNativeEventFilter(this);
    }
    // Also runs with the host's application, so events pending there on this thread are handled
    // during construction.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ZuPluginApplication::~ZuPluginApplication()
{
    if (m_application) {
        // The filter goes first, so the closing application cannot call into this object while it
        // is being destroyed.
        m_application->removeNativeEventFilter(this);
        delete m_application;
        m_application = nullptr;
    }
}

bool ZuPluginApplication::filterNativeMessage(void* message, long*)
{
    const auto* msg = static_cast<const ZuNativeMessage*>(message);
    return msg && msg->message == ZuNativeMessage::kSetCursor;
}

bool ZuPluginApplication::nativeEventFilter(const QByteArray& eventType, void* message,
                                            long* result)
{
    // filterNativeMessage casts the pointer unchecked, so only these two types, which carry a
    // Windows message, may reach it.
    if (eventType == kGenericMessage || eventType == kDispatcherMessage)
        return filterNativeMessage(message, result);
    return false;
}
