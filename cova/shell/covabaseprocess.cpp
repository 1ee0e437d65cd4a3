/*
 * Sets up one process-wide project handler when built and keeps two objects made later: the cloud
 * client, on first request, and the message centre, which is built on that client and so can only
 * follow it. Destruction silences the audio system first, then ends the client while the objects
 * around it still stand. The remaining methods are plain answers to the two interfaces: no host,
 * nothing to refresh or release, and media names and paths handed back as they came.
 */
#include "cova/shell/covabaseprocess.h"

#include "audio/driver/zuaudiosys.h"
#include "cloud/zucloudservicekey.h"
#include "cloud/zumediaprojectclient.h"
#include "cova/social/covamessagecenter.h"
#include "framework/zuapplicationbase.h"
#include "framework/zuutilities.h"
#include "media/zumediaprojecthandler.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <new>

CovaBaseProcess::CovaBaseProcess(const QString& className, ZuObject* owner)
    : ZuGenericPlug(className, owner)
{
    ZuApplicationBase::setApplicationNameString(QCoreApplication::applicationName().toStdString());
    ZuApplicationBase::setBundleIdentifier(ZuApplicationBase::kBundleIdentifier);
    ZuApplicationBase::setProductNameString(kProductName);
    ZuMediaProjectClient::setProjectFileSuffix(QLatin1String(kProjectFileSuffix));
    // The handler makes itself the shared one.
    auto* handler = new ZuMediaProjectHandler(this, this);
    handler->setEncrypt(true);
    handler->setCompress(true);
}

CovaBaseProcess::~CovaBaseProcess()
{
    if (ZuAudioSys* audio = ZuAudioSys::instance())
        audio->suspend();
    // Tests the member instead of calling mediaProjectClient(), which would make a client only to
    // tear it down.
    if (m_client) {
        m_client->logout();
        // Its threads end while all of it is there.
        m_client->stopThreads();
        m_client->release();
        m_client = nullptr;
    }
    if (m_messageCenter) {
        m_messageCenter->release();
        m_messageCenter = nullptr;
    }
    delete ZuMediaProjectHandler::instance();
}

ZuMediaProjectClient* CovaBaseProcess::mediaProjectClient()
{
    // A failed allocation leaves the member null, so the next call simply tries again.
    if (!m_client) {
        const ZuCloudServiceKey& service = ZuCloudServiceKey::instance();
        // Its threads start with the window's first page on the screen, or
        // with the first request (CovaBasePlugView).
        m_client = new (std::nothrow)
            ZuMediaProjectClient(this, service.serverAddresses(), service.port(), QLatin1String(kServiceTag));
    }
    if (m_client)
        m_client->setProcessInterface(this);
    return m_client;
}

void CovaBaseProcess::createMessageCenter()
{
    // A call made before mediaProjectClient() has no effect and may be repeated once the client
    // exists.
    if (m_messageCenter || !m_client)
        return;
    m_messageCenter = new (std::nothrow) CovaMessageCenter(this, m_client);
}

QString CovaBaseProcess::cloudProjectName()
{
    return getTextInput(nullptr, tr("Project Name"), tr("Name"), QLineEdit::Normal);
}

bool CovaBaseProcess::prepareCloudConnection(const QString&)
{
    return true;
}

bool CovaBaseProcess::isHostMode()
{
    return false;
}

void CovaBaseProcess::refreshHostMirror()
{
}

void CovaBaseProcess::releaseHostProject(quint64)
{
}

QString CovaBaseProcess::mediaSourceFile(const QString& mediaName, bool&)
{
    // The replace flag keeps the value the caller gave it.
    return mediaName;
}

QString CovaBaseProcess::hostTargetFile(const QString& localPath)
{
    return localPath;
}

void CovaBaseProcess::mediaFileCopied(const QString&)
{
}
