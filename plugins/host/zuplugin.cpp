/*
 * Keeps the texts, version and suspend flag that hosted plug-ins have in common, and describes
 * their channels as bus and pin nodes. createBuses gets counts, pairing and names from the
 * subclass, so it must not be called before the subclass can answer. The loader is retained for
 * the node's whole life, and the node may also be entered in the media-device registry, which the
 * destructor undoes.
 */
#include "plugins/host/zuplugin.h"

#include "audio/zubusnode.h"
#include "audio/zumediadevices.h"
#include "audio/zupinnode.h"
#include "plugins/host/zuaudiopluginview.h"
#include "plugins/host/zuaudiopluginwindow.h"
#include "plugins/host/zupluginloader.h"

namespace {

const QString kUnknownVendor = QStringLiteral("Unknown");
const QString kStereoBus = QStringLiteral("Stereo");
const QString kBusNameSeparator = QStringLiteral(" - ");
const QString kOutLeftPin = QStringLiteral("Out Left %1 - ");
const QString kOutRightPin = QStringLiteral("Out Right %1 - ");
const QString kOutPin = QStringLiteral("Out %1 - ");
const QString kInPin = QStringLiteral("In %1 - ");
// Every stereo bus and pin carries the number 1.
constexpr int kStereoNumber = 1;
constexpr int kLeftPin = 0;
constexpr int kRightPin = 1;
constexpr int kMonoOutputPin = 0;

} // namespace

// The one name starts out as node name, device name, label and title; the setters later change
// label and title separately.
ZuPlugin::ZuPlugin(ZuObject* owner, ZuPluginLoader* loader, const QString& nodeClassName, const QString& name)
    : ZuNode(nodeClassName, nullptr, owner),
      ZuMediaDevice(name, kMediaDeviceAudio),
      m_label(name),
      m_vendor(kUnknownVendor),
      m_title(name),
      m_loader(loader)
{
    ZuNodeBase::setName(name);
    if (m_loader)
        m_loader->retain();
}

ZuPlugin::~ZuPlugin()
{
    if (m_loader)
        m_loader->release();
    // The registry may not exist, and a node that was never registered takes this path too.
    if (ZuMediaDevices* devices = ZuMediaDevices::instance())
        devices->removeDevice(this);
}

QString ZuPlugin::label() const { return m_label; }
// Buses copy the label when they are created, so a later change here does not reach existing ones.
void ZuPlugin::setLabel(const QString& label) { m_label = label; }
QString ZuPlugin::title() const { return m_title; }
void ZuPlugin::setTitle(const QString& title) { m_title = title; }
QString ZuPlugin::vendor() const { return m_vendor; }
void ZuPlugin::setVendor(const QString& vendor) { m_vendor = vendor; }
void ZuPlugin::setSuspended(int suspended) { m_suspended = suspended; }
int ZuPlugin::suspended() const { return m_suspended; }
ZuPluginVersion ZuPlugin::pluginVersion() const { return m_version; }
void ZuPlugin::setPluginVersion(const ZuPluginVersion& version) { m_version = version; }

bool ZuPlugin::createEditor()
{
    return true;
}

QWidget* ZuPlugin::createEditorWindow()
{
    // The tool flag needs a parent, so this is a plain top-level window.
    auto* window = new ZuAudioPluginWindow(createEditorView(), nullptr, 0, true);
    // The title is copied at this moment; setTitle does not rename a window that is already open.
    window->setWindowTitle(m_title);
    window->show();
    return window;
}

void ZuPlugin::createBuses(bool inputs, bool outputs, bool registerDevice)
{
    // Counts and names are asked again at every step: the subclass answers.
    if (outputs) {
        // Pairs are counted first because the bus names depend on whether there is more than one.
        // A pair uses up two channels, hence the extra step: four channels with pairs at 0 and 2
        // give 2.
        int pairs = 0;
        for (int i = 0; i < outputChannelCount(); ++i) {
            if (isOutputStereo(i)) {
                ++pairs;
                ++i;
            }
        }
        for (int i = 0; i < outputChannelCount(); ++i) {
            if (!isOutputStereo(i))
                continue;
            const QString name = outputName(i);
            QString busName = kStereoBus;
            if (pairs > 1)
                busName += QLatin1Char(' ') + QString::number(kStereoNumber);
            ZuBusNode* bus = addBusNode(busName + kBusNameSeparator + name, kBusDirectionOutput);
            bus->setLabel(m_label);
            // The name is appended after arg has run, so a "%1" inside a plug-in's channel name is
            // left as it is.
            ZuPinNode* left = bus->addPin(kOutLeftPin.arg(kStereoNumber) + name, kLeftPin);
            left->setLabel(name);
            left->setChannel(i);
            ZuPinNode* right = bus->addPin(kOutRightPin.arg(kStereoNumber) + name, kRightPin);
            right->setLabel(name);
            // Pin indices 0 and 1 are positions within the bus, while the channel is the plug-in's
            // own: the pair at channel 2 gets pins 0 and 1 with channels 2 and 3.
            right->setChannel(i + 1);
            ++i;
        }
        // Channels of a pair appear again here, each on a bus of its own. With four channels in
        // two pairs, outputs end up with six buses.
        for (int j = 0; j < outputChannelCount(); ++j) {
            const QString name = outputName(j);
            ZuBusNode* bus = addBusNode(name, kBusDirectionOutput);
            bus->setLabel(m_label);
            ZuPinNode* pin = bus->addPin(kOutPin.arg(j + 1) + name, kMonoOutputPin);
            pin->setLabel(name);
            pin->setChannel(j);
        }
    }
    if (inputs) {
        for (int j = 0; j < inputChannelCount(); ++j) {
            const QString name = inputName(j);
            ZuBusNode* bus = addBusNode(name, kBusDirectionInput);
            bus->setLabel(m_label);
            // Inputs are not paired. The pin index here is the channel index, unlike the single
            // output pins, which use 0.
            ZuPinNode* pin = bus->addPin(kInPin.arg(j + 1) + name, j);
            pin->setLabel(name);
            pin->setChannel(j);
        }
    }
    // Comes last, so the device is registered with its buses already in place.
    if (registerDevice) {
        if (ZuMediaDevices* devices = ZuMediaDevices::instance())
            devices->addDevice(this);
    }
}
