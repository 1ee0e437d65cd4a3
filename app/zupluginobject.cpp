/*
 * Collects the in-host services in its constructor, each either shared or newly made, and gives
 * them back in its destructor in a different order. A process-wide list of living objects links
 * the instances: a dying one hands the services it owns to the oldest survivor. Only when none
 * survives are the audio settings saved and the audio system closed.
 */
#include "app/zupluginobject.h"

#include "app/zubasemodules.h"
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiosoloserver.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zutransport.h"
#include "framework/zuapplicationbase.h"
#include "framework/zumox3updatehandler.h"
#include "framework/zuqappobject.h"
#include "framework/zusettingsstore.h"
#include "host/access/zumox3hostaccess.h"

#include <QList>
#include <QSettings>

#include <memory>

namespace {

// Host GUI thread only.
QList<ZuPluginObject*>& liveObjects()
{
    static QList<ZuPluginObject*> objects;
    return objects;
}

// The registered service of T with one more reference, or a new one.
template <typename T, typename Make>
T* shareOrCreate(Make make)
{
    // The make function runs only when no instance exists, so a shared service keeps the owner it
    // had. Either way the caller owes one release.
    if (T* existing = T::instance()) {
        existing->retain();
        return existing;
    }
    return make();
}

} // namespace

ZuPluginObject::ZuPluginObject(const QString& name)
    : ZuObject(QStringLiteral("ZuPluginObject"), nullptr)
{
    liveObjects().append(this);
    m_application = shareOrCreate<ZuQAppObject>([&] { return new ZuQAppObject(this, name); });
    m_performance = shareOrCreate<ZuPerformanceDisplayer>(
        [&] { return new ZuPerformanceDisplayer(this); });
    m_transport = shareOrCreate<ZuTransport>([&] {
        auto* transport = new ZuTransport(nullptr);
        transport->setOwnerObject(this);
        return transport;
    });
    {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        m_audio = shareOrCreate<ZuAudioSys>([&] {
            return ZuAudioSys::create(ZuApplicationBase::applicationMode(), *settings, true, this);
        });
    }
    m_updateHandler =
        shareOrCreate<ZuMox3UpdateHandler>([&] { return new ZuMox3UpdateHandler(this); });
    m_hostAccess = shareOrCreate<ZuMox3HostAccess>([&] { return new ZuMox3HostAccess(this); });
    m_soloServer = shareOrCreate<ZuAudioSoloServer>([&] { return new ZuAudioSoloServer(this); });
    m_mixer = shareOrCreate<ZuAudioMixer>([&] { return new ZuAudioMixer(this); });
    // Comes last: outside stand-alone mode initialise leaves out the displayer, transport, audio
    // system, solo server and mixer made above.
    m_baseModules = shareOrCreate<ZuBaseModules>([&] {
        auto* modules = new ZuBaseModules(this);
        modules->initialise(nullptr);
        return modules;
    });
}

ZuPluginObject::~ZuPluginObject()
{
    // Leaves the list first, so it cannot pick itself as heir.
    liveObjects().removeAll(this);
    // A service that outlives this object keeps a live owner.
    ZuPluginObject* heir = liveObjects().isEmpty() ? nullptr : liveObjects().first();
    auto drop = [this, heir](auto*& service) {
        if (!service)
            return;
        ZuObject* object = service;
        // With two objects alive and a service owned by the first, the first one's end makes the
        // second the owner and takes the references from two to one; the second one's end finds no
        // heir and releases the last.
        if (heir && object->ownerObject() == this)
            object->setOwnerObject(heir);
        object->release();
        service = nullptr;
    };

    // Goes first, so a shut-down it sets off still finds the other services.
    drop(m_baseModules);
    drop(m_mixer);
    drop(m_transport);
    drop(m_updateHandler);
    drop(m_hostAccess);
    drop(m_soloServer);
    if (m_audio && !heir) {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        m_audio->saveSettingsAndClose(*settings);
        ZuSettingsStore::save(*settings);
    }
    drop(m_audio);
    drop(m_performance);
    drop(m_application);
}

int ZuPluginObject::liveCount()
{
    return liveObjects().size();
}
