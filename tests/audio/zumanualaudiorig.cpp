/*
 * Brings up a stand-alone audio system for tests, on a hand-pumped driver or on the software
 * driver, and takes it down again. The constructor prepares registry, device factory and settings
 * before it creates the system, which depends on them. A test then takes the output bus, pumps
 * blocks and reads the captured samples.
 */
#include "zumanualaudiorig.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zuaudiosysapp.h"
#include "audio/driver/zulumo.h"
#include "audio/zuaudioprocess.h"
#include "audio/zumediadevice.h"
#include "audio/zumediadevices.h"
#include "audio/zutransport.h"
#include "platform/zulumomanualdriver.h"
#include "platform/zulumosoftwaredriver.h"
#include "platform/zuregistry.h"

#include <QFile>
#include <QSettings>

namespace {

constexpr int kApplicationModeStandAlone = 0;
// Used for both the registry key and the audio/driver setting, which have to match.
const QString kDriverName = QStringLiteral("Manual");

// Global because the factory is a plain function without a context. It serves one rig at a time,
// as any rig's destructor empties it.
std::shared_ptr<const ZuRegistry> g_registry;

ZuAbstractAudio* makeLumo(IAudioClient* client)
{
    return new ZuLumo(client, nullptr, g_registry);
}

} // namespace

ZuManualAudioRig::ZuManualAudioRig(int blockFrames, Driver driver)
    : m_driver(driver)
{
    // The software driver is in the program's own registry; the manual one
    // only in the test's.
    if (driver == Driver::Manual) {
        ZuLumoManualDriver::Setup setup = ZuLumoManualDriver::defaults();
        // Zero or less keeps the driver's own block size.
        if (blockFrames > 0)
            setup.preferredFrames = blockFrames;
        ZuLumoManualDriver::setNextSetup(setup);
        const QString registryPath = m_dir.filePath(QStringLiteral("registry.ini"));
        QFile registry(registryPath);
        if (registry.open(QIODevice::WriteOnly)) {
            // Links the two sections: the driver's name leads to this id, and the id to the server
            // name.
            const QByteArray id = "{00000000-0000-0000-0000-000000000001}";
            registry.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumo\\" + kDriverName.toUtf8() + "]\nCLSID=" + id + "\n");
            registry.write("[HKEY_CLASSES_ROOT\\CLSID\\" + id + "\\InprocServer32]\n@="
                           + QByteArray(ZuLumoManualDriver::kServerName) + "\n");
            // Closing writes the text out before ZuRegistry reads the file.
            registry.close();
        }
        g_registry = std::make_shared<const ZuRegistry>(QStringList{registryPath});
        ZuAudioSysApp::setDeviceFactory(&makeLumo);
    }
    if (!ZuMediaDevices::instance())
        m_devices = new ZuMediaDevices(nullptr);
    // Shared or new, the rig holds one reference, which the destructor gives back.
    m_transport = ZuTransport::instance();
    if (m_transport)
        m_transport->retain();
    else
        m_transport = new ZuTransport;
    m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("orvanta.ini")), QSettings::IniFormat);
    m_settings->setValue(QStringLiteral("audio/driver"),
                         driver == Driver::Manual ? kDriverName : QString::fromLatin1(ZuLumoSoftwareDriver::kDriverName));
    m_system = ZuAudioSys::create(kApplicationModeStandAlone, *m_settings, true, nullptr);
    if (m_system)
        m_system->resume();
}

ZuManualAudioRig::~ZuManualAudioRig()
{
    // The bus goes first, while the system is still there.
    if (m_bus && ZuMediaDevices::instance())
        ZuMediaDevices::instance()->releaseBus(m_bus);
    if (m_system) {
        m_system->saveSettingsAndClose(*m_settings);
        m_system->release();
    }
    // Removed before the registry is dropped, as makeLumo passes it on.
    ZuAudioSysApp::setDeviceFactory(nullptr);
    g_registry.reset();
    m_transport->release();
    if (m_devices)
        m_devices->release();
}

bool ZuManualAudioRig::isRunning() const
{
    // driver() is null for the software driver, so being loaded has to be enough.
    if (m_driver == Driver::Software)
        return m_system && m_system->isDriverLoaded();
    return m_system && m_system->isDriverLoaded() && driver() && driver()->isStarted();
}

ZuLumoManualDriver* ZuManualAudioRig::driver() const
{
    return m_driver == Driver::Manual ? ZuLumoManualDriver::current() : nullptr;
}

ZuAudioProcess* ZuManualAudioRig::outputBus()
{
    // Made from the first entry on the first call, then kept; without entries the result is null.
    if (!m_bus) {
        ZuMediaDevices* devices = ZuMediaDevices::instance();
        const QStringList entries = devices ? devices->outputBusEntries(kMediaDeviceAudio, {}) : QStringList();
        if (!entries.isEmpty())
            m_bus = devices->createOutputBus(kMediaDeviceAudio, entries.first());
    }
    return qobject_cast<ZuAudioProcess*>(m_bus);
}

bool ZuManualAudioRig::pump(int blocks)
{
    ZuLumoManualDriver* manual = driver();
    // Fewer blocks than asked for count as failure.
    return manual && manual->pump(blocks) == blocks;
}

int ZuManualAudioRig::blockFrames() const
{
    ZuLumoManualDriver* manual = driver();
    return manual ? manual->frames() : 0;
}

QVector<float> ZuManualAudioRig::captured(int channel, int frames) const
{
    ZuLumoManualDriver* manual = driver();
    return manual ? manual->capturedSamples(channel, frames) : QVector<float>();
}
