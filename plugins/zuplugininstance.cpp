/*
 * Keeps the state of one plug-in instance and answers questions about its host. With a host
 * interface set, those questions are forwarded to it, apart from the fixed channel counts; without
 * one, position, play state and time signature are read from the transport, and others answer
 * zero, false or empty text. Activation and deactivation run their hooks only when the state
 * changes. The hooks are empty here and exist for derived classes to override.
 */
#include "plugins/zuplugininstance.h"

#include "audio/zuaudiomixer.h"
#include "audio/zuplugininstancecount.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuprogressevent.h"

#include <QDomElement>

namespace {

const QString kDefaultLanguage = QStringLiteral("en");
// What the non-const sampleRate() answers until setSampleRate is called.
constexpr float kStartSampleRate = 44100.0f;
// What the host is told; no setter changes these.
constexpr int kHostChannels = 2;
constexpr int kEditorWidth = 1024;
constexpr int kEditorHeight = 730;
// A transport value at or above this is on.
constexpr double kValueOn = 0.5;
constexpr double kSecondsPerMinute = 60.0;

// A value the transport does not have counts as off; exactly 0.5 counts as on.
bool transportValueOn(ZuTransport* transport, int id)
{
    QGuiValue* value = transport->valueById(id);
    return value && value->value() >= kValueOn;
}

} // namespace

ZuPluginInstance::ZuPluginInstance(ZuObject* owner)
    : ZuPluginInstance(QStringLiteral("ZuPluginInstance"), owner)
{
}

// The owner goes to both bases: the container gets it as its owner object, and the plug-in base
// takes the counted reference that keeps it alive.
ZuPluginInstance::ZuPluginInstance(const QString& className, ZuObject* owner)
    : ZuAudioValueContainer(className, nullptr, owner)
    , ZuPluginBaseInstance(owner)
    , m_language(kDefaultLanguage)
    , m_sampleRate(kStartSampleRate)
{
    // The public constructor delegates to this one, so an instance is counted once, matching the
    // single remove in the destructor.
    ZuPluginInstanceCount::add();
}

ZuPluginInstance::~ZuPluginInstance()
{
    ZuPluginInstanceCount::remove();
    // Switched off while the object is still whole, since the progress handler is a virtual method
    // of this class.
    setProgressDisabled(true);
    // No render may read the values or the held owner while they go.
    detachFromGraph();
}

ZuNode* ZuPluginInstance::createNode(const QDomElement& element, const QString& className)
{
    // An element of the instance's own class name is read into this object instead of a second
    // one.
    if (className == ZuObject::name())
        return this;
    // A missing "properties" child gives a null element, whose attribute is an empty string, so
    // the check below covers a missing child and a missing name alike.
    const QDomElement properties = element.firstChildElement(QStringLiteral("properties"));
    const QString nodeName = properties.attribute(QStringLiteral("name"));
    if (nodeName.isEmpty())
        return nullptr;
    // Creates and links nothing: only existing children are reused.
    const QList<ZuNode*> candidates = findChildren(className, true);
    // If two children share class and node name, the first in the list is reused.
    for (ZuNode* node : candidates) {
        if (node->nodeName() == nodeName)
            return node;
    }
    return nullptr;
}

void ZuPluginInstance::setOwnerObject(ZuObject* owner)
{
    // The container is pointed at the new owner before holdOwner releases the old one, which may
    // end with that release.
    ZuAudioValueContainer::setOwnerObject(owner);
    holdOwner(owner);
}

void ZuPluginInstance::reservedHook1() {}
void ZuPluginInstance::reservedHook2() {}
void ZuPluginInstance::reservedHook3() {}

bool ZuPluginInstance::readOnlyFlag()
{
    return false;
}

float ZuPluginInstance::sampleRate()
{
    return m_sampleRate;
}

void ZuPluginInstance::reservedHook4() {}
void ZuPluginInstance::reservedHook5() {}

void ZuPluginInstance::setStoredFlag(bool on)
{
    m_storedFlag = on;
}

int ZuPluginInstance::firstNumber()
{
    return m_firstNumber;
}

bool ZuPluginInstance::accessorFlag()
{
    return m_accessorFlag;
}

int ZuPluginInstance::secondNumber()
{
    return m_secondNumber;
}

void ZuPluginInstance::setSecondNumber(int number)
{
    m_secondNumber = number;
}

void ZuPluginInstance::reservedHook6() {}

int ZuPluginInstance::notifiedValue()
{
    return m_notifiedValue;
}

bool ZuPluginInstance::isEmbedded()
{
    return m_embedded;
}

void ZuPluginInstance::setEmbedded(bool embedded)
{
    m_embedded = embedded;
}

QSize ZuPluginInstance::editorSize()
{
    return QSize(kEditorWidth, kEditorHeight);
}

bool ZuPluginInstance::hostProjectEnabled()
{
    return m_hostProjectEnabled;
}

void ZuPluginInstance::setHostProjectEnabled(bool enabled)
{
    m_hostProjectEnabled = enabled;
}

void ZuPluginInstance::setFirstSwitch(bool on)
{
    m_firstSwitch = on;
}

bool ZuPluginInstance::firstSwitch()
{
    return m_firstSwitch;
}

void ZuPluginInstance::setSecondSwitch(bool on)
{
    m_secondSwitch = on;
}

bool ZuPluginInstance::secondSwitch()
{
    return m_secondSwitch;
}

void ZuPluginInstance::setNotifiedValue(int value)
{
    // An equal value stops here, so the hook runs once per change, and a hook that sets the same
    // value again does not recurse.
    if (value == m_notifiedValue)
        return;
    // Stored before the hook runs, so an override that calls notifiedValue() reads the new value.
    m_notifiedValue = value;
    notifiedValueChanged(value);
}

void ZuPluginInstance::setFirstNumber(int number)
{
    m_firstNumber = number;
}

void ZuPluginInstance::activate()
{
    if (m_active)
        return;
    // Set before the hooks, so they see isActive() as true and a nested activate returns at once.
    m_active = true;
    activationHook();
    // The output is requested after the first hook and before the other two. Without a mixer this
    // step is left out and the instance still becomes active.
    if (ZuAudioMixer* mixer = ZuAudioMixer::instance())
        mixer->createDefaultOutput();
    // The third hook runs before the second, so overrides must not rely on the numbering for their
    // order.
    thirdActivationHook();
    secondActivationHook();
}

void ZuPluginInstance::deactivate()
{
    if (!m_active)
        return;
    // Cleared before the hooks, so they see an inactive instance and a nested deactivate returns
    // at once. The default output requested by activate is not touched here.
    m_active = false;
    deactivationHook();
    secondDeactivationHook();
}

void ZuPluginInstance::setLanguage(const QString& language)
{
    m_language = language;
}

bool ZuPluginInstance::hostProjectRequest()
{
    return true;
}

void ZuPluginInstance::setHostState(int) {}

bool ZuPluginInstance::hostQuery(int)
{
    // Agrees to any query number unless a derived class overrides it.
    return true;
}

bool ZuPluginInstance::isActive()
{
    return m_active;
}

void ZuPluginInstance::activationHook() {}
void ZuPluginInstance::notifiedValueChanged(int) {}

void ZuPluginInstance::setSampleRate(float rate)
{
    m_sampleRate = rate;
}

void ZuPluginInstance::setAccessorFlag(bool on)
{
    m_accessorFlag = on;
}

bool ZuPluginInstance::reservedQuery()
{
    return true;
}

void ZuPluginInstance::secondActivationHook() {}
void ZuPluginInstance::deactivationHook() {}
void ZuPluginInstance::thirdActivationHook() {}
void ZuPluginInstance::secondDeactivationHook() {}

void ZuPluginInstance::setPlugHostInfo(IZuPlugHostInfo* hostInfo)
{
    // Only the pointer is kept, so the host object must outlive its use here or be replaced by
    // null first. Passing this same instance would make each forwarded question call itself
    // without end.
    m_hostInfo = hostInfo;
}

void ZuPluginInstance::setPlugHostAction(IZuPlugHostAction* hostAction)
{
    m_hostAction = hostAction;
}

IZuPlugHostAction* ZuPluginInstance::plugHostAction() const
{
    return m_hostAction;
}

void ZuPluginInstance::setHostName(const QString& name)
{
    m_hostName = name;
}

int ZuPluginInstance::instanceCount()
{
    return ZuPluginInstanceCount::current();
}

bool ZuPluginInstance::handleProgressEvent(ZuProgressEvent* event)
{
    // The handler takes over the event and frees it, so the sender must not use it after this
    // call. Its content is not read; the answer is just the cancel state.
    delete event;
    return cancelRequest();
}

void ZuPluginInstance::reservedNotification1()
{
    if (m_hostInfo)
        m_hostInfo->reservedNotification1();
}

quintptr ZuPluginInstance::hostHandle()
{
    // Zero stands for having no host side.
    return m_hostInfo ? m_hostInfo->hostHandle() : 0;
}

int ZuPluginInstance::inputChannelCount()
{
    return kHostChannels;
}

int ZuPluginInstance::outputChannelCount()
{
    return kHostChannels;
}

double ZuPluginInstance::samplePosition()
{
    // A host side takes precedence even when a transport exists; the transport is asked only in
    // stand-alone mode.
    if (m_hostInfo)
        return m_hostInfo->samplePosition();
    ZuTransport* transport = ZuTransport::instance();
    return transport ? double(transport->samplePosition()) : 0.0;
}

double ZuPluginInstance::quarterPosition()
{
    if (m_hostInfo)
        return m_hostInfo->quarterPosition();
    ZuTransport* transport = ZuTransport::instance();
    // Seconds times quarters per minute, divided by 60: position 10 at tempo 120 gives 10 * 120 /
    // 60 = 20 quarters. Without a transport the position is 0.
    return transport ? transport->position() * transport->tempo() / kSecondsPerMinute : 0.0;
}

bool ZuPluginInstance::isPlaying()
{
    if (m_hostInfo)
        return m_hostInfo->isPlaying();
    ZuTransport* transport = ZuTransport::instance();
    // No transport means not playing; the null check must come first because the helper
    // dereferences the pointer.
    return transport && transportValueOn(transport, ZuTransport::PlayId);
}

bool ZuPluginInstance::isRecording()
{
    if (m_hostInfo)
        return m_hostInfo->isRecording();
    ZuTransport* transport = ZuTransport::instance();
    return transport && transportValueOn(transport, ZuTransport::RecordId);
}

double ZuPluginInstance::tempo()
{
    return m_hostInfo ? m_hostInfo->tempo() : 0.0;
}

bool ZuPluginInstance::hasTempo()
{
    if (m_hostInfo)
        return m_hostInfo->hasTempo();
    ZuTransport* transport = ZuTransport::instance();
    // A transport whose tempo is exactly zero counts as having none.
    return transport && transport->tempo() != 0.0;
}

double ZuPluginInstance::reservedReal1()
{
    return m_hostInfo ? m_hostInfo->reservedReal1() : 0.0;
}

double ZuPluginInstance::reservedReal2()
{
    return m_hostInfo ? m_hostInfo->reservedReal2() : 0.0;
}

double ZuPluginInstance::reservedReal3()
{
    return m_hostInfo ? m_hostInfo->reservedReal3() : 0.0;
}

bool ZuPluginInstance::reservedFlag1()
{
    // The short circuit avoids a call through null and makes false the stand-alone answer.
    return m_hostInfo && m_hostInfo->reservedFlag1();
}

IZuPlugHostInfo::TimeSignature ZuPluginInstance::timeSignature()
{
    if (m_hostInfo)
        return m_hostInfo->timeSignature();
    TimeSignature signature;
    // The fields are filled only when a transport exists; otherwise the default-constructed
    // signature is returned as it is.
    if (ZuTransport* transport = ZuTransport::instance()) {
        signature.numerator = qint32(transport->numerator());
        signature.denominator = qint32(transport->denominator());
    }
    return signature;
}

std::string ZuPluginInstance::hostName()
{
    // An empty string stands for no host side, so a caller cannot tell it from a host that reports
    // an empty name.
    return m_hostInfo ? m_hostInfo->hostName() : std::string();
}

std::string ZuPluginInstance::hostVendor()
{
    return m_hostInfo ? m_hostInfo->hostVendor() : std::string();
}

bool ZuPluginInstance::reservedFlag2()
{
    return m_hostInfo && m_hostInfo->reservedFlag2();
}

bool ZuPluginInstance::reservedFlag3()
{
    return m_hostInfo && m_hostInfo->reservedFlag3();
}

void ZuPluginInstance::reservedNotification2()
{
    if (m_hostInfo)
        m_hostInfo->reservedNotification2();
}

void ZuPluginInstance::attachHostProject()
{
    // Does nothing in stand-alone mode. The hostProjectEnabled flag is not consulted here, so a
    // caller that must respect it has to ask first.
    if (m_hostInfo)
        m_hostInfo->attachHostProject();
}

void ZuPluginInstance::detachHostProject()
{
    if (m_hostInfo)
        m_hostInfo->detachHostProject();
}
