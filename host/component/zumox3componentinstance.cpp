/*
 * Joins one plug-in instance to its host. initialize() builds the controller, process object and
 * audio stream, then fetches the host's services and registers for project, device and transport
 * notifications; terminate() takes these down again. In between, a 50 ms timer copies the host's
 * position, signature, tempo and recording state into the module's transport and into members that
 * the process object reads back through the host-info getters. Fetched service interfaces carry a
 * reference that must be released here, whereas the active project is a plain pointer, valid only
 * until projectClosed().
 */
#include "host/component/zumox3componentinstance.h"

#include "audio/driver/zuaudiosys.h"
#include "audio/driver/zupluginaudio.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuclock.h"
#include "audio/zutransport.h"
#include "cova/shell/covaextensionmenuclient.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/qguivalue.h"
#include "framework/queryinterfacepointer.h"
#include "framework/sdkbase/ihostservices.h"
#include "framework/sdkbase/ihostwindow.h"
#include "framework/zucredentialstore.h"
#include "framework/zumox3window.h"
#include "framework/zuobjecttimer.h"
#include "host/hostapi/ihostapplicationinfo.h"
#include "host/hostapi/ihostcommands.h"
#include "host/hostapi/ihostdevicemanager.h"
#include "host/hostapi/ihostlocale.h"
#include "host/hostapi/ihostprojectdocument.h"
#include "host/hostapi/ihostprojectmanager.h"
#include "host/hostapi/ihostsignaturemap.h"
#include "host/hostapi/ihosttempomap.h"
#include "host/hostapi/ihosttermination.h"
#include "host/hostapi/ihosttransportstate.h"
#include "host/hostapi/ihostwindowservice.h"
#include "host/hostapi/iplugcontroller.h"
#include "host/access/hostinterface.h"
#include "host/component/zumox3componentaudiostream.h"
#include "host/component/zumox3componentcontroller.h"
#include "host/access/zumox3hostaccess.h"
#include "host/access/zumox3hostvalue.h"

#include <cstring>
#include <new>

namespace {

constexpr char kInstanceClassName[] = "ZuMox3ComponentInstance";
constexpr char kInstanceHostName[] = "Mox3HostName";
constexpr char kInstanceHostVendor[] = "Vendor";
constexpr char kFileCategory[] = "File";
constexpr char kNewCommand[] = "New";
constexpr char kSaveCommand[] = "Save";
constexpr char kPreviousMarkerHostValue[] = "gotoPrevMarker";
constexpr char kNextMarkerHostValue[] = "gotoNextMarker";
constexpr int kHostChannelCount = 2;
// Handed to the host by idleInterval(); 0.05 s equals the 50 ms of the follow timer's
// kFollowIntervalMs.
constexpr double kSlaveIntervalSeconds = 0.05;
constexpr std::int32_t kShowWindow = 1;
constexpr int kReadyHostState = 0;

// The view name fills %1 and %5, the width %2 and %6, the height %3 and %7, and the title %4. The
// template's own name gets the suffix "Window", which openTemplateWindow() must repeat to find it.
const QString kFixedTemplate = QStringLiteral(
    "<template name=\"%1Window\" size=\"0,0,%2,%3\" title=\"%4\" style=\"panelstyle|rememberpos\">"
    "<view name=\"%5\" size=\"0,0,%6,%7\" attach=\"all\" /></template>");
// Keeps the placeholder order of the fixed template, because fillTemplate() fills both with the
// same argument list.
const QString kSizableTemplate = QStringLiteral(
    "<template name=\"%1Window\" size=\"0,0,%2,%3\" sizelimit=\"0,0,-1,-1\" title=\"%4\" "
    "style=\"panelstyle|sizable|rememberpos\"><view name=\"%5\" size=\"0,0,%6,%7\" attach=\"all\" /></template>");

QString fillTemplate(const QString& text, const QString& name, const QString& title,
                     IZuMox3ComponentWindowHandler::WindowSize size)
{
    const QString escapedName = name.toHtmlEscaped();
    const QString width = QString::number(size.first);
    const QString height = QString::number(size.second);
    // Escaping keeps quotes and angle brackets in a name or title from breaking the attribute they
    // land in. A single arg() call with all the values replaces the placeholders in one pass, so a
    // title that contains "%5" stays as typed.
    return text.arg(escapedName, width, height, title.toHtmlEscaped(), escapedName, width, height);
}

} // namespace

// The window-less timer that follows the host's transport.
class ZuMox3ComponentInstance::TransportFollow : public ZuObjectTimer
{
public:
    explicit TransportFollow(ZuMox3ComponentInstance* instance) : m_instance(instance)
    {
        startObjectTimer(kFollowIntervalMs, true);
    }

protected:
    void objectTimerEvent(int) override
    {
        if (m_instance->m_hostTransport)
            m_instance->syncTransportFromHost(m_instance->m_hostTransport->position());
    }

private:
    // Not counted: the instance owns this timer through m_follow and so outlives it.
    ZuMox3ComponentInstance* m_instance;
};

ZuMox3ComponentInstance::ZuMox3ComponentInstance(ZuObject* plugin)
    : ZuObject(QStringLiteral("ZuObject"), plugin)
    , ZuMox3PluginInstanceBase(plugin)
{
}

ZuMox3ComponentInstance::~ZuMox3ComponentInstance()
{
    // A host may release after an initialise that failed, or never call
    // terminate at all.
    if (m_controller || m_processObject || m_audioStream)
        terminate();
    dropAudioStream();
    // terminate() leaves these interfaces in place. A later initialize() that gets host services
    // releases and replaces them, and the last ones go here.
    releaseInterface(m_deviceManager);
    releaseInterface(m_projectManager);
    releaseInterface(m_windowService);
    releaseInterface(m_hostTransport);
    releaseInterface(m_hostServices);
    // The list is emptied before the wrappers are deleted, so a windowClosed() arriving meanwhile
    // finds no match and cannot delete one twice.
    const QList<ZuMox3Window*> windows = m_windows;
    m_windows.clear();
    qDeleteAll(windows);
}

Tarvik::tresult ZuMox3ComponentInstance::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    void* answer = interfaceFor<Tarvik::IPluginBase, Tarvik::IActionHandler, Tarvik::IDeviceDependent,
                                Tarvik::IProjectEditHook, Tarvik::IProjectNotification,
                                Tarvik::IProjectStorageNotification>(this, iid);
    // The host opens the editor view in a window of its own with the
    // controller as the window's view source.
    if (!answer && iid == Tarvik::IPlugController::iid && m_controller)
        return static_cast<Tarvik::IPlugController*>(m_controller)->queryInterface(iid, obj);
    if (!answer)
        return Tarvik::FObject::queryInterface(iid, obj);
    // The delegated answers above have already returned, so this reference belongs to the
    // interfaces answered directly. The caller has to release it.
    Tarvik::FObject::addRef();
    *obj = answer;
    return Tarvik::kResultOk;
}

Tarvik::FIDString ZuMox3ComponentInstance::className() const
{
    return kInstanceClassName;
}

void ZuMox3ComponentInstance::setOwnerObject(ZuObject* owner)
{
    // Both records of the owner change together; otherwise pluginObject(), which reads the held
    // one, could still name the old owner.
    ZuObject::setOwnerObject(owner);
    holdOwner(owner);
}

// This and sdkRelease() lead to FObject's count, so references taken through them and through
// queryInterface() add up in one number.
std::int32_t ZuMox3ComponentInstance::sdkAddRef()
{
    return Tarvik::FObject::addRef();
}

std::int32_t ZuMox3ComponentInstance::sdkRelease()
{
    return Tarvik::FObject::release();
}

// Own operations

void ZuMox3ComponentInstance::reservedOperation1() {}

bool ZuMox3ComponentInstance::reservedQuery2()
{
    return true;
}

void ZuMox3ComponentInstance::reservedOperation3() {}

bool ZuMox3ComponentInstance::hasEditorView(const QString& name)
{
    return CovaExtensionMenuClient().hasMenuItem(name.toStdString());
}

bool ZuMox3ComponentInstance::editorViewFlag(const QString& name)
{
    return CovaExtensionMenuClient().menuItemFlag(name.toStdString());
}

void ZuMox3ComponentInstance::setHostState(int state, int first, int second)
{
    if (m_processObject)
        m_processObject->setHostState(state, first, second);
}

bool ZuMox3ComponentInstance::hostStateQuery(int state)
{
    return m_processObject && m_processObject->hostStateQuery(state);
}

bool ZuMox3ComponentInstance::isSyncToHost()
{
    ZuTransport* transport = ZuTransport::instance();
    // A missing transport or value reads as not synced, which makes syncTransportFromHost() leave
    // everything as it is.
    QGuiValue* sync = transport ? transport->valueById(ZuTransport::SyncToHostId) : nullptr;
    return sync && sync->value() == 1.0;
}

void ZuMox3ComponentInstance::projectActivationChanged(bool) {}

// Copies the host's transport state into the module's, normally from the follow timer. With sync
// off it returns at once, so the cached position, tempo and signature keep their last values.
void ZuMox3ComponentInstance::syncTransportFromHost(double seconds)
{
    ZuTransport* transport = ZuTransport::instance();
    if (!m_hostTransport || !transport || !isSyncToHost())
        return;
    // The tempo map is asked with this fresh reading, while the sample position and the clock use
    // the argument. On a timer tick the two are read moments apart.
    const double hostPosition = m_hostTransport->position();
    // At 48000 samples per second, 2.5 seconds give sample position 120000.
    m_samplePosition = double(m_sampleRate) * seconds;
    if (m_activeProject) {
        Tarvik::IHostSignatureMap* signatures = m_activeProject->signatureMap();
        Tarvik::IHostTempoMap* tempos = m_activeProject->tempoMap();
        // The tempo map converts the host's position into the one that signatureAt() and tempoAt()
        // take. That is why the signature is looked up only when both maps exist.
        const double position = tempos ? tempos->positionOf(hostPosition) : 0.0;
        if (signatures && tempos) {
            Tarvik::HostSignatureRecord record{};
            // The members change only on success, so a failed lookup keeps the last known
            // signature instead of the zeros in the record.
            if (signatures->signatureAt(position, &record) == Tarvik::kResultOk) {
                m_numerator = record.numerator;
                m_denominator = record.denominator;
                transport->setTimeSignature(m_numerator, m_denominator);
            }
        }
        if (tempos)
            m_tempo = float(tempos->tempoAt(position));
    }
    // The clock follows the host even when no project is active.
    if (ZuClock* clock = transport->clock())
        clock->setTime(seconds);
    QGuiValue* record = transport->valueById(ZuTransport::RecordId);
    const bool recording = record && record->value() > 0.0;
    const bool hostRecording = m_hostTransport->isRecording();
    // Comparing first means the transport is told only when the states differ, not on every tick.
    // A missing record value counts as not recording.
    if (recording != hostRecording)
        transport->setRecording(hostRecording);
}

ZuPluginUserInterface* ZuMox3ComponentInstance::createViewByName(const QString& viewName)
{
    return m_processObject ? m_processObject->createViewByName(viewName) : nullptr;
}

ZuPluginUserInterface* ZuMox3ComponentInstance::createView()
{
    return m_processObject ? m_processObject->createView() : nullptr;
}

// IZuPlugHostInfo

void ZuMox3ComponentInstance::reservedNotification1() {}

quintptr ZuMox3ComponentInstance::hostHandle()
{
    return 0;
}

int ZuMox3ComponentInstance::inputChannelCount()
{
    return kHostChannelCount;
}

int ZuMox3ComponentInstance::outputChannelCount()
{
    return kHostChannelCount;
}

// Returns what the last sync stored, so it lags the host by up to about one timer interval. The
// member is atomic because the audio thread may read it while the timer writes.
double ZuMox3ComponentInstance::samplePosition()
{
    return m_samplePosition;
}

double ZuMox3ComponentInstance::quarterPosition()
{
    return 0.0;
}

bool ZuMox3ComponentInstance::isPlaying()
{
    return m_playing;
}

// Asks the host at the time of the call, unlike samplePosition() and tempo(), which return stored
// values.
bool ZuMox3ComponentInstance::isRecording()
{
    return m_hostTransport && m_hostTransport->isRecording();
}

// Reads 120 until a sync has found a tempo map in the active project.
double ZuMox3ComponentInstance::tempo()
{
    return double(m_tempo);
}

bool ZuMox3ComponentInstance::hasTempo()
{
    return m_hostTransport && m_hostTransport->reservedFlag17();
}

double ZuMox3ComponentInstance::reservedReal1()
{
    return m_hostTransport ? m_hostTransport->reservedReal14() : 0.0;
}

double ZuMox3ComponentInstance::reservedReal2()
{
    return m_hostTransport ? m_hostTransport->reservedReal15() : 0.0;
}

double ZuMox3ComponentInstance::reservedReal3()
{
    return 0.0;
}

bool ZuMox3ComponentInstance::reservedFlag1()
{
    return false;
}

// Reads 4/4 until a sync has fetched a signature from the active project.
IZuPlugHostInfo::TimeSignature ZuMox3ComponentInstance::timeSignature()
{
    TimeSignature signature;
    signature.numerator = m_numerator;
    signature.denominator = m_denominator;
    return signature;
}

std::string ZuMox3ComponentInstance::hostName()
{
    return kInstanceHostName;
}

std::string ZuMox3ComponentInstance::hostVendor()
{
    return kInstanceHostVendor;
}

bool ZuMox3ComponentInstance::reservedFlag2()
{
    return true;
}

bool ZuMox3ComponentInstance::reservedFlag3()
{
    return false;
}

void ZuMox3ComponentInstance::reservedNotification2() {}

void ZuMox3ComponentInstance::attachHostProject()
{
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    if (!access || !m_processObject || !m_processObject->hostProjectEnabled())
        return;
    access->connectHost(m_hostServices);
    // The access root is shared through instance(), so each instance counts its own connections
    // and later takes back just as many.
    if (m_hostServices)
        ++m_hostConnections;
}

void ZuMox3ComponentInstance::detachHostProject()
{
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    // A zero count stops surplus calls here, so they cannot take away a connection this instance
    // did not make.
    if (!access || !m_processObject || !m_processObject->hostProjectEnabled() || m_hostConnections == 0)
        return;
    access->disconnectHost();
    --m_hostConnections;
}

// Unlike detachHostProject(), this does not ask whether the process object allows the host's
// project, so connections are given back even if that answer has changed since. After two attaches
// it disconnects twice; without an access root the count still runs down to zero.
void ZuMox3ComponentInstance::disconnectFromHost()
{
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    for (; m_hostConnections > 0; --m_hostConnections) {
        if (access)
            access->disconnectHost();
    }
}

// IZuPlugHostAction

namespace {

void runFileCommand(Tarvik::IHostServices* services, const char* name)
{
    // The service is fetched for each command and its reference given back afterwards. If the host
    // does not offer it, the command is dropped silently.
    Tarvik::IHostCommands* commands = hostService<Tarvik::IHostCommands>(services);
    if (!commands)
        return;
    commands->executeCommand(kFileCategory, name);
    commands->release();
}

} // namespace

void ZuMox3ComponentInstance::newProject()
{
    runFileCommand(m_hostServices, kNewCommand);
}

void ZuMox3ComponentInstance::saveProject()
{
    runFileCommand(m_hostServices, kSaveCommand);
}

// IZuMox3ComponentWindowHandler

void ZuMox3ComponentInstance::setWindowListener(IZuMox3WindowListener* listener)
{
    m_windowListener = listener;
}

ZuMox3Window* ZuMox3ComponentInstance::openWindow(const QString& name, const QString& title, WindowSize size)
{
    return openTemplateWindow(fillTemplate(kFixedTemplate, name, title, size), name);
}

ZuMox3Window* ZuMox3ComponentInstance::openSizableWindow(const QString& name, const QString& title,
                                                         WindowSize size)
{
    return openTemplateWindow(fillTemplate(kSizableTemplate, name, title, size), name);
}

// Registers the filled template, then has the host open a window from it by name. A missing window
// service or a failure in either step gives null, and no wrapper is made.
ZuMox3Window* ZuMox3ComponentInstance::openTemplateWindow(const QString& templateText, const QString& name)
{
    if (!m_windowService)
        return nullptr;
    if (m_windowService->registerTemplate(templateText.toUtf8().constData()) != Tarvik::kResultOk)
        return nullptr;
    Tarvik::IHostWindow* window = nullptr;
    // The controller supplies the window's view. Without one the window is still requested, with a
    // null source.
    Tarvik::IPlugController* viewSource =
        m_controller ? static_cast<Tarvik::IPlugController*>(m_controller) : nullptr;
    // Must match the name in the template: view "Mixer" is registered and opened as "MixerWindow".
    const QByteArray windowName = (name + QStringLiteral("Window")).toUtf8();
    if (m_windowService->openWindow(windowName.constData(), viewSource, &window) != Tarvik::kResultOk ||
        !window)
        return nullptr;
    window->prepare();
    // Set before the window is shown, so that a close by the user is reported to windowClosed().
    window->setCloseNotification(this);
    window->show(kShowWindow);
    auto* wrapper = new ZuMox3Window(window);
    // The list owns the wrapper. The caller gets a borrowed pointer that ends with windowClosed()
    // or with this instance.
    m_windows.append(wrapper);
    return wrapper;
}

void ZuMox3ComponentInstance::windowClosed(Tarvik::IHostWindow* window)
{
    ZuMox3Window* wrapper = nullptr;
    for (ZuMox3Window* candidate : qAsConst(m_windows)) {
        if (candidate->hostWindow() == window)
            wrapper = candidate;
    }
    // A window that was not opened through this instance has no wrapper and is ignored.
    if (!wrapper)
        return;
    // Taken off the list first, so windows() no longer names it when the listener runs. The
    // listener still gets a live wrapper but must not keep it, because it is deleted right after
    // the call.
    m_windows.removeAll(wrapper);
    if (m_windowListener)
        m_windowListener->hostWindowClosed(wrapper);
    delete wrapper;
}

// IPluginBase

Tarvik::tresult ZuMox3ComponentInstance::initialize(Tarvik::FUnknown* context)
{
    // On a repeated initialise the old controller is cut off before it is released, because
    // someone else may still hold it and must not reach this instance through it.
    if (m_controller) {
        m_controller->setInstance(nullptr);
        static_cast<Tarvik::IPlugController*>(m_controller)->release();
    }
    m_controller = new ZuMox3ComponentController(static_cast<ZuObject*>(this), this);

    // An existing process object is kept on a repeated initialise. For a new one the host-info and
    // host-action links are set before activate(), so it can already call back to the host while
    // activating.
    if (!m_processObject) {
        m_processObject = createProcessExtension(static_cast<ZuObject*>(this));
        if (m_processObject) {
            m_processObject->setPlugHostInfo(this);
            m_processObject->setPlugHostAction(this);
            m_processObject->activate();
        }
    }

    void* services = nullptr;
    // A null context skips the query and leaves services null, just like a context that does not
    // offer them.
    if (context && context->queryInterface(Tarvik::IHostServices::iid, &services) != Tarvik::kResultOk)
        services = nullptr;
    // The reference from the query above moves into the member, so the one held from an earlier
    // initialise is released first.
    releaseInterface(m_hostServices);
    m_hostServices = static_cast<Tarvik::IHostServices*>(services);

    ZuAudioSys* audio = ZuAudioSys::instance();
    // The current device may belong to another driver. The cast then gives null and the plug-in
    // audio set-up is skipped.
    m_pluginAudio = audio ? dynamic_cast<ZuPluginAudio*>(audio->device()) : nullptr;
    if (m_pluginAudio) {
        m_pluginAudio->connectComponent(m_processObject);
        // The qualified name runs ZuPluginAudio's own version, even if the device's class derives
        // from it and overrides the method.
        m_pluginAudio->ZuPluginAudio::setSampleRate(double(m_sampleRate));
        // kHostBlockSize is 44100, which is a block size here and not a sample rate.
        m_pluginAudio->setBlockSize(kHostBlockSize);
    }

    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    if (mixer)
        mixer->createDefaultOutput();

    dropAudioStream();
    m_audioStream = new ZuMox3ComponentAudioStream(this, m_hostServices);

    // Everything above works without host services. A failure here leaves the controller, process
    // object and stream in place, and terminate() or the destructor takes them down.
    if (!m_hostServices)
        return Tarvik::kResultFalse;

    if (auto* locale = hostService<Tarvik::IHostLocale>(m_hostServices)) {
        char language[kLanguageCapacity] = {};
        if (locale->getLanguage(language, kLanguageCapacity) == Tarvik::kResultOk && m_processObject) {
            // Ends the text even if the host filled all 128 bytes, since fromUtf8() reads up to
            // the terminator.
            language[kLanguageCapacity - 1] = '\0';
            m_processObject->setLanguage(QString::fromUtf8(language));
        }
        locale->release();
    }

    void* info = nullptr;
    if (m_hostServices->queryInterface(Tarvik::IHostApplicationInfo::iid, &info) != Tarvik::kResultOk)
        info = nullptr;
    auto* applicationInfo = static_cast<Tarvik::IHostApplicationInfo*>(info);
    if (applicationInfo) {
        char16_t name[kHostNameCapacity] = {};
        if (applicationInfo->getName(name, kHostNameCapacity) == Tarvik::kResultOk && m_processObject) {
            // At most 255 UTF-16 units of the name are used, because the last of the 256 is forced
            // to zero for fromUtf16().
            name[kHostNameCapacity - 1] = u'\0';
            m_processObject->setHostName(QString::fromUtf16(name));
        }
    }

    releaseInterface(m_windowService);
    m_windowService = hostService<Tarvik::IHostWindowService>(m_hostServices);

    releaseInterface(m_projectManager);
    m_projectManager = hostService<Tarvik::IHostProjectManager>(m_hostServices);
    if (m_projectManager) {
        m_projectManager->addProjectNotification(this);
        // A project that is already active is picked up directly, as m_activeProject would
        // otherwise stay null until the next activation.
        if (Tarvik::IHostProjectDocument* active = m_projectManager->activeProject()) {
            active->addStorageNotification(this);
            m_activeProject = active;
        }
    }

    releaseInterface(m_deviceManager);
    m_deviceManager = hostService<Tarvik::IHostDeviceManager>(m_hostServices);
    if (m_deviceManager)
        m_deviceManager->addDependent(this);

    releaseInterface(m_hostTransport);
    m_hostTransport = hostService<Tarvik::IHostTransportState>(m_hostServices);
    if (m_hostTransport) {
        // Wraps a host value found by name. An unknown name gives null, so the marker getters can
        // return null.
        auto bind = [this](const char* hostName, const QString& name) -> ZuMox3HostValue* {
            Tarvik::FUnknown* hostValue = m_hostTransport->findValue(hostName);
            if (!hostValue)
                return nullptr;
            auto* value = new ZuMox3HostValue(static_cast<ZuObject*>(this), name, hostValue, m_hostServices, true);
            // Gives back the reference that came with findValue(), now that the wrapper has been
            // built.
            hostValue->release();
            return value;
        };
        m_previousMarker = bind(kPreviousMarkerHostValue, QStringLiteral("prevMarker"));
        m_nextMarker = bind(kNextMarkerHostValue, QStringLiteral("nextMarker"));
        // While the host plays it pulls the stream.
        m_hostTransport->addTransportSlave(this);
    }

    // Needs both the process object and the host services, so it can only run after they are set.
    attachHostProject();

    reservedOperation1();
    if (mixer)
        mixer->createDefaultOutput();
    if (applicationInfo)
        applicationInfo->release();
    // The process object is set up before the host asks for any view.
    setHostState(kReadyHostState, 0, 0);
    // Started last, so the first tick finds the transport and project already in place. On a
    // repeated initialise the assignment also destroys the previous timer.
    m_follow = std::make_unique<TransportFollow>(this);
    return Tarvik::kResultOk;
}

// The host may still hold the stream through its readers: it is detached
// (reads fail from then on) and only this instance's reference goes.
void ZuMox3ComponentInstance::dropAudioStream()
{
    if (!m_audioStream)
        return;
    m_audioStream->detach();
    static_cast<Tarvik::IAudioStream*>(m_audioStream)->release();
    // Null makes a repeated call harmless, such as the destructor's after terminate().
    m_audioStream = nullptr;
}

Tarvik::tresult ZuMox3ComponentInstance::terminate()
{
    // The timer goes first, so no tick can sync from the host while the parts it uses are being
    // taken down.
    m_follow.reset();
    if (m_hostTransport)
        m_hostTransport->removeTransportSlave(this);
    // Loops over the members' addresses, so that each pointer is cleared along with its release.
    for (ZuMox3HostValue** value : {&m_previousMarker, &m_nextMarker}) {
        if (*value)
            (*value)->ZuObject::release();
        *value = nullptr;
    }
    if (m_deviceManager)
        m_deviceManager->removeDependent(this);
    if (m_hostServices) {
        if (auto* termination = hostService<Tarvik::IHostTermination>(m_hostServices)) {
            termination->instanceTerminating(nullptr);
            termination->release();
        }
        if (auto* commands = hostService<Tarvik::IHostCommands>(m_hostServices)) {
            commands->removeActionHandler(this);
            commands->release();
        }
    }
    if (m_projectManager) {
        m_projectManager->removeProjectNotification(this);
        const std::int32_t count = m_projectManager->projectCount();
        // Covers every project the manager lists and not just the active one, since
        // projectOpened() registers with each project as it opens.
        for (std::int32_t i = 0; i < count; ++i) {
            if (Tarvik::IHostProjectDocument* project = m_projectManager->projectAt(i))
                project->removeStorageNotification(this);
        }
    }
    m_activeProject = nullptr;
    disconnectFromHost();
    if (m_controller) {
        // Views may keep the controller alive beyond this release. With its instance cleared they
        // can no longer reach this object through it.
        m_controller->setInstance(nullptr);
        static_cast<Tarvik::IPlugController*>(m_controller)->release();
        m_controller = nullptr;
    }
    // The audio driver has to let go of the process object before that object is released below,
    // or it could go on calling one that no longer exists.
    if (m_pluginAudio)
        m_pluginAudio->removeClient(static_cast<ZuAudioProcess*>(m_processObject));
    m_pluginAudio = nullptr;
    if (m_processObject) {
        m_processObject->deactivate();
        m_processObject->release();
        m_processObject = nullptr;
    }
    dropAudioStream();
    // What the closed pages left the keyring for later, before the host may
    // unload the module.
    ZuCredentialStore::finishPendingRemovals();
    return Tarvik::kResultOk;
}

// Host notifications

Tarvik::tresult ZuMox3ComponentInstance::handleCommand(const char*, const char*)
{
    return Tarvik::kResultFalse;
}

void ZuMox3ComponentInstance::devicesChanged(Tarvik::FUnknown*, std::int32_t)
{
    // The notice travels through the controller to its listeners, where an attached editor view
    // responds by updating the embedded view.
    if (m_controller)
        m_controller->notifyControllerListeners();
}

Tarvik::tresult ZuMox3ComponentInstance::projectEdited(Tarvik::IHostProjectDocument*, Tarvik::FUnknown*,
                                                       std::int32_t)
{
    if (m_controller)
        m_controller->notifyControllerListeners();
    return Tarvik::kResultOk;
}

void ZuMox3ComponentInstance::projectActivated(Tarvik::IHostProjectDocument* project)
{
    // A null project keeps the previous project and sample rate. The rate is what turns seconds
    // into the sample position on the next sync.
    if (project) {
        m_activeProject = project;
        m_sampleRate = project->sampleRate();
    }
    projectActivationChanged(true);
}

void ZuMox3ComponentInstance::projectDeactivated(Tarvik::IHostProjectDocument*)
{
    // The project stays in m_activeProject, so its tempo and signature are still followed until it
    // closes or another one is activated.
    projectActivationChanged(false);
}

void ZuMox3ComponentInstance::projectOpened(Tarvik::IHostProjectDocument* project)
{
    if (project)
        project->addStorageNotification(this);
}

void ZuMox3ComponentInstance::projectClosed(Tarvik::IHostProjectDocument* project)
{
    if (project)
        project->removeStorageNotification(this);
    // The pointer holds no reference, so keeping it after the close could leave the follow timer
    // reading a project that is gone.
    if (project == m_activeProject)
        m_activeProject = nullptr;
}

Tarvik::tresult ZuMox3ComponentInstance::canCloseProject(Tarvik::IHostProjectDocument* project,
                                                         std::int32_t reason, std::int32_t flags)
{
    ZuMox3HostAccess* access = ZuMox3HostAccess::instance();
    IZuHostProject* mirror = access ? access->mirrorForHostProject(project) : nullptr;
    // Closing is allowed by default. Only the process object can refuse, and it is asked only
    // about a project that the access root mirrors.
    if (!mirror || !m_processObject)
        return Tarvik::kResultOk;
    return m_processObject->canCloseHostProject(mirror, reason, flags) ? Tarvik::kResultOk
                                                                       : Tarvik::kResultFalse;
}

Tarvik::tresult ZuMox3ComponentInstance::projectStored(Tarvik::IHostProjectDocument*)
{
    return Tarvik::kResultOk;
}

void ZuMox3ComponentInstance::transportStarted()
{
    // The stream may be missing after terminate() or before the first initialise, and the notice
    // is then dropped.
    if (m_audioStream)
        m_audioStream->setHostPlaying(true);
}

void ZuMox3ComponentInstance::transportStopped()
{
    if (m_audioStream)
        m_audioStream->setHostPlaying(false);
}

void ZuMox3ComponentInstance::transportLocated(double) {}
void ZuMox3ComponentInstance::transportIdle() {}
void ZuMox3ComponentInstance::reservedSlaveOperation() {}

double ZuMox3ComponentInstance::idleInterval()
{
    return kSlaveIntervalSeconds;
}

void ZuMox3ComponentInstance::displayPosition(double) {}
