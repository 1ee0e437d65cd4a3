/*
 * Builds the core services one after another, owning those it makes, and later takes them down
 * through their own instance() lookups, so no service pointer is kept here. The flag m_initialised
 * ties the three steps together: initialise raises it, startAudioDriver needs it, shutDown lowers
 * it. Outside stand-alone mode the displayer, transport, audio system, solo server and mixer are
 * neither made nor released here; ZuPluginObject holds them then.
 */
#include "app/zubasemodules.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/files/zumediapool.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiosoloserver.h"
#include "audio/zumediadevices.h"
#include "audio/zuperformancedisplayer.h"
#include "audio/zutransport.h"
#include "framework/izustartupreporter.h"
#include "framework/zuapplicationbase.h"
#include "framework/zueventrecorder.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaproject.h"
#include "midi/zumidisys.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/zumox3pluginlist.h"
#include "plugins/zumox3plugins.h"

#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace {

constexpr int kEventRecorderCapacity = 1024;

bool isStandAlone()
{
    return ZuApplicationBase::applicationMode() == ZuApplicationBase::kModeStandAlone;
}

void report(IZuStartupReporter* reporter, ZuObject* sender, const char* text)
{
    if (reporter)
        reporter->report(sender, text);
}

// A service that was never made, or was already taken down by someone
// else, is skipped rather than dereferenced.
template <typename Service>
void releaseInstance()
{
    if (Service* service = Service::instance())
        service->release();
}

} // namespace

ZuBaseModules::ZuBaseModules(ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuBaseModules"), owner)
{
}

ZuBaseModules::~ZuBaseModules()
{
    shutDown();
}

void ZuBaseModules::initialise(IZuStartupReporter* reporter)
{
    if (m_initialised)
        return;
    // Raised before the first service is made, so a second or nested call returns above.
    m_initialised = true;
    const bool standAlone = isStandAlone();

    if (standAlone) {
        report(reporter, this, "Initialising performance displayer...");
        new ZuPerformanceDisplayer(this);
    }

    report(reporter, this, "Initialising event recorder...");
    new ZuEventRecorder(this, kEventRecorderCapacity);

    report(reporter, this, "Initialising media devices...");
    new ZuMediaDevices(this);

    if (standAlone) {
        report(reporter, this, "Initialising transport...");
        // A transport that already exists is used as it is and keeps its owner.
        if (!ZuTransport::instance())
            (new ZuTransport())->setOwnerObject(this);

        report(reporter, nullptr, "Initialising audio system...");
        // No settings are passed in, unlike in ZuPluginObject; startAudioDriver loads them later.
        ZuAudioSys::create(ZuApplicationBase::applicationMode(), true, this);
    }

    report(reporter, this, "Initialising MOX3 database...");
    new ZuMox3HostApplication(this);
    new ZuMox3PluginList(this);
    new ZuMox3Plugins(this);

    if (standAlone) {
        report(reporter, this, "Initialising audio solo server...");
        new ZuAudioSoloServer(this);

        report(reporter, this, "Initialising audio mixer...");
        new ZuAudioMixer(this);
    }

    report(reporter, this, "Initialising media pool...");
    new ZuMediaPool(this);
    ZuMediaProject::registerNodeClasses();

    report(reporter, this, "Initialising MIDI system...");
    // The application's name is read here, so it must be set before this runs; ZuSingleApplication
    // does so in its constructor.
    new ZuMidiSys(QCoreApplication::applicationName(), this);
}

bool ZuBaseModules::startAudioDriver()
{
    ZuAudioSys* audio = m_initialised ? ZuAudioSys::instance() : nullptr;
    if (!audio)
        return false;
    // A choice loaded earlier stands: the settings are then not read again and the call just
    // reports the driver's state.
    if (!audio->isChoiceLoaded()) {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        audio->loadSettings(*settings, false);
    }
    return audio->isDriverLoaded();
}

void ZuBaseModules::shutDown()
{
    if (!m_initialised)
        return;
    m_initialised = false;
    const bool standAlone = isStandAlone();

    if (standAlone) {
        if (ZuTransport* transport = ZuTransport::instance()) {
            // Stopped and cut from its clock first, while the plug-ins, mixer and audio system
            // that go below still exist.
            transport->stop();
            transport->setClock(nullptr);
        }
    }

    releaseInstance<ZuMox3Plugins>();
    releaseInstance<ZuMox3PluginList>();
    releaseInstance<ZuMox3HostApplication>();

    // Deleted outright instead of released like the others; deleting a null instance does nothing.
    delete ZuMidiSys::instance();

    releaseInstance<ZuMediaPool>();

    if (standAlone) {
        releaseInstance<ZuAudioMixer>();
        releaseInstance<ZuAudioSoloServer>();
        releaseInstance<ZuTransport>();

        if (ZuAudioSys* audio = ZuAudioSys::instance()) {
            {
                // Saving needs the audio system alive, so it comes before the release, and the
                // inner block ends the settings object first.
                const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
                audio->saveSettingsAndClose(*settings);
                ZuSettingsStore::save(*settings);
            }
            audio->release();
        }
    }

    releaseInstance<ZuEventRecorder>();
    releaseInstance<ZuMediaDevices>();

    if (standAlone)
        releaseInstance<ZuPerformanceDisplayer>();
}
