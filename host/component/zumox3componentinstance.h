#pragma once

#include "audio/izuplughostaction.h"
#include "audio/izuplughostinfo.h"
#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/ipluginbase.h"
#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"
#include "host/hostapi/iactionhandler.h"
#include "host/hostapi/iclosewindownotification.h"
#include "host/hostapi/idevicedependent.h"
#include "host/hostapi/iprojectedithook.h"
#include "host/hostapi/iprojectnotification.h"
#include "host/hostapi/iprojectstoragenotification.h"
#include "host/hostapi/itransportslave.h"
#include "host/component/izumox3componentwindowhandler.h"
#include "host/component/zumox3plugininstancebase.h"

#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class CovaProcessExtension;
class ZuMox3ComponentAudioStream;
class ZuMox3ComponentController;
class ZuMox3HostValue;
class ZuMox3Window;
class ZuPluginAudio;

namespace Tarvik {
class IHostDeviceManager;
class IHostProjectDocument;
class IHostProjectManager;
class IHostServices;
class IHostTransportState;
class IHostWindowService;
}

// The module's plug-in component inside a host. Initialised with the
// host's context it builds its controller, the in-host process object, the
// binding to the plug-in audio driver and the audio stream, and hooks into
// the host's notifications; towards the process object it plays the host.
// Everything runs on the host's user-interface thread.
class ZuMox3ComponentInstance : public Tarvik::FObject,
                                public ZuObject,
                                public ZuMox3PluginInstanceBase,
                                public IZuPlugHostInfo,
                                public IZuPlugHostAction,
                                public IZuMox3ComponentWindowHandler,
                                public ZuSdkCounted<Tarvik::IPluginBase>,
                                public ZuSdkCounted<Tarvik::IActionHandler>,
                                public ZuSdkCounted<Tarvik::IDeviceDependent>,
                                public ZuSdkCounted<Tarvik::IProjectEditHook>,
                                public ZuSdkCounted<Tarvik::IProjectNotification>,
                                public ZuSdkCounted<Tarvik::IProjectStorageNotification>,
                                public Tarvik::ITransportSlave,
                                public Tarvik::ITransportDisplay,
                                public Tarvik::ICloseWindowNotification
{
public:
    static constexpr float kDefaultSampleRate = 48000.0f;
    static constexpr int kHostBlockSize = 44100;
    static constexpr int kLanguageCapacity = 128;
    static constexpr int kHostNameCapacity = 256;
    static constexpr int kFollowIntervalMs = 50;

    // Holds the plug-in object (the start-up's ZuPluginObject) with one
    // reference; the SDK count starts at 1.
    explicit ZuMox3ComponentInstance(ZuObject* plugin);

    // The instance as the host sees it.
    Tarvik::FUnknown* hostUnknown() { return unknown(); }
    ZuObject* pluginObject() const { return heldOwner(); }

    // FUnknown: the host interfaces, then the base object's answers.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    Tarvik::FIDString className() const override;
    // The object part's owner is the plug-in object, held with it.
    void setOwnerObject(ZuObject* owner) override;

    // Own operations.
    virtual void reservedOperation1();
    virtual bool reservedQuery2();
    virtual void reservedOperation3();
    // Whether the extension menu client lists the view, and its flag.
    virtual bool hasEditorView(const QString& name);
    virtual bool editorViewFlag(const QString& name);
    // Forwarded to the process object.
    virtual void setHostState(int state, int first, int second);
    virtual bool hostStateQuery(int state);
    // The transport value "SyncToHost" is exactly 1.
    virtual bool isSyncToHost();
    virtual void projectActivationChanged(bool active);
    // Follows the host's position, signature, tempo and recording.
    virtual void syncTransportFromHost(double seconds);

    // Views of the process object (owned by the caller), null without one.
    ZuPluginUserInterface* createViewByName(const QString& viewName) override;
    ZuPluginUserInterface* createView() override;

    // IZuPlugHostInfo
    void reservedNotification1() override;
    quintptr hostHandle() override;
    int inputChannelCount() override;
    int outputChannelCount() override;
    double samplePosition() override;
    double quarterPosition() override;
    bool isPlaying() override;
    bool isRecording() override;
    double tempo() override;
    bool hasTempo() override;
    double reservedReal1() override;
    double reservedReal2() override;
    double reservedReal3() override;
    bool reservedFlag1() override;
    TimeSignature timeSignature() override;
    std::string hostName() override;
    std::string hostVendor() override;
    bool reservedFlag2() override;
    bool reservedFlag3() override;
    void reservedNotification2() override;
    // Connects and disconnects the host access root, when the process
    // object allows the host's project and the root exists.
    void attachHostProject() override;
    void detachHostProject() override;

    // IZuPlugHostAction: the host's File New and File Save.
    void newProject() override;
    void saveProject() override;

    // IZuMox3ComponentWindowHandler
    void setWindowListener(IZuMox3WindowListener* listener) override;
    ZuMox3Window* openWindow(const QString& name, const QString& title, WindowSize size) override;
    ZuMox3Window* openSizableWindow(const QString& name, const QString& title, WindowSize size) override;

    // IPluginBase: 0, or 1 for a context without host services.
    Tarvik::tresult initialize(Tarvik::FUnknown* context) override;
    Tarvik::tresult terminate() override;

    // IActionHandler: handles no command.
    Tarvik::tresult handleCommand(const char* category, const char* name) override;
    // IDeviceDependent and IProjectEditHook: tell the controller's views.
    void devicesChanged(Tarvik::FUnknown* device, std::int32_t message) override;
    Tarvik::tresult projectEdited(Tarvik::IHostProjectDocument* project, Tarvik::FUnknown* edited,
                                  std::int32_t change) override;
    // IProjectNotification
    void projectActivated(Tarvik::IHostProjectDocument* project) override;
    void projectDeactivated(Tarvik::IHostProjectDocument* project) override;
    void projectOpened(Tarvik::IHostProjectDocument* project) override;
    // Also forgets the project when it was the active one.
    void projectClosed(Tarvik::IHostProjectDocument* project) override;
    Tarvik::tresult canCloseProject(Tarvik::IHostProjectDocument* project, std::int32_t reason,
                                    std::int32_t flags) override;
    // IProjectStorageNotification
    Tarvik::tresult projectStored(Tarvik::IHostProjectDocument* project) override;
    // ITransportSlave and ITransportDisplay
    void transportStarted() override;
    void transportStopped() override;
    void transportLocated(double seconds) override;
    void transportIdle() override;
    void reservedSlaveOperation() override;
    double idleInterval() override;
    void displayPosition(double seconds) override;
    // ICloseWindowNotification: deletes the window's wrapper.
    void windowClosed(Tarvik::IHostWindow* window) override;

    // State.
    CovaProcessExtension* processObject() const { return m_processObject; }
    ZuMox3ComponentController* controller() const { return m_controller; }
    ZuMox3ComponentAudioStream* audioStream() const { return m_audioStream; }
    ZuPluginAudio* pluginAudio() const { return m_pluginAudio; }
    ZuMox3HostValue* previousMarkerValue() const { return m_previousMarker; }
    ZuMox3HostValue* nextMarkerValue() const { return m_nextMarker; }
    Tarvik::IHostProjectDocument* activeProject() const { return m_activeProject; }
    float hostSampleRate() const { return m_sampleRate; }
    QList<ZuMox3Window*> windows() const { return m_windows; }

protected:
    // Terminates first when the host released without terminating.
    ~ZuMox3ComponentInstance() override;

    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

private:
    class TransportFollow;

    ZuMox3Window* openTemplateWindow(const QString& templateText, const QString& name);
    void disconnectFromHost();
    void dropAudioStream();

    QList<ZuMox3Window*> m_windows;
    // The transport facts the host's audio thread asks for as well.
    std::atomic<qint32> m_numerator{4};
    std::atomic<qint32> m_denominator{4};
    Tarvik::IHostServices* m_hostServices = nullptr;
    Tarvik::IHostTransportState* m_hostTransport = nullptr;
    Tarvik::IHostWindowService* m_windowService = nullptr;
    Tarvik::IHostProjectManager* m_projectManager = nullptr;
    Tarvik::IHostProjectDocument* m_activeProject = nullptr;
    ZuMox3HostValue* m_previousMarker = nullptr;
    ZuMox3HostValue* m_nextMarker = nullptr;
    ZuMox3ComponentAudioStream* m_audioStream = nullptr;
    CovaProcessExtension* m_processObject = nullptr;
    ZuPluginAudio* m_pluginAudio = nullptr;
    std::atomic<double> m_samplePosition{0.0};
    float m_sampleRate = kDefaultSampleRate;
    std::atomic<float> m_tempo{120.0f};
    ZuMox3ComponentController* m_controller = nullptr;
    Tarvik::IHostDeviceManager* m_deviceManager = nullptr;
    IZuMox3WindowListener* m_windowListener = nullptr;
    bool m_playing = false;
    // How often this instance connected the host access root.
    int m_hostConnections = 0;
    std::unique_ptr<TransportFollow> m_follow;
};
