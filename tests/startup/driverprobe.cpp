// Built into the test copy of the module only: ORVANTA_TEST_DRIVER decides
// whether the stand-alone audio system gets a running driver device
// ("running") or none ("none"); unset leaves the module as shipped.
#include "audio/driver/zuabstractaudio.h"
#include "audio/driver/zuaudiosysapp.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// A driver device that runs without hardware and renders nothing.
class RunningDevice : public ZuAbstractAudio
{
public:
    explicit RunningDevice(IAudioClient* client)
        : ZuAbstractAudio(client)
    {
        m_driverNames = QStringList(QStringLiteral("Test Driver"));
    }

    bool isRunning() override { return true; }
};

ZuAbstractAudio* runningDevice(IAudioClient* client)
{
    return new RunningDevice(client);
}

ZuAbstractAudio* noDevice(IAudioClient*)
{
    return nullptr;
}

struct InstallProbe
{
    InstallProbe()
    {
        const QByteArray choice = qgetenv("ORVANTA_TEST_DRIVER");
        if (choice == "running")
            ZuAudioSysApp::setDeviceFactory(&runningDevice);
        else if (choice == "none")
            ZuAudioSysApp::setDeviceFactory(&noDevice);
    }
};

const InstallProbe installProbe;

} // namespace
