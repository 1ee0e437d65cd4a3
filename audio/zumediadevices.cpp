/*
 * Looks up registered devices by kind, name or label and turns their buses into entry texts, menus
 * and finally bus processes. The entry text carries the choice: menus show it, findDevice matches
 * the chosen text back to a device, and that device creates the bus. Releasing goes straight from
 * the bus to its own device, without a search. Devices are held as plain pointers, so a device has
 * to be removed here before it is destroyed.
 */
#include "audio/zumediadevices.h"

#include "audio/zubus.h"
#include "audio/zubusnode.h"
#include "audio/zumediadevice.h"
#include "framework/imagepath.h"
#include "framework/zumenufactory.h"
#include "framework/zuutilities.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSet>

#include <memory>

namespace {

const char kDevicesClassName[] = "ZuMediaDevices";
const char kSeparator[] = ": ";
const char kCheckMark[] = "checkmark.png";

// The menu when it has an action; deleted and null otherwise.
QMenu* keepIfUsed(QMenu* menu)
{
    // Callers get null instead of an empty menu, which selectInputBus takes as nothing to choose.
    if (!menu->actions().isEmpty())
        return menu;
    delete menu;
    return nullptr;
}

} // namespace

ZuMediaDevices::ZuMediaDevices(ZuObject* owner) : ZuSingleton(QLatin1String(kDevicesClassName), owner)
{
}

ZuMediaDevices::~ZuMediaDevices() = default;

void ZuMediaDevices::addDevice(ZuMediaDevice* device)
{
    // Null and repeated devices are dropped, so a device is listed at most once and removeDevice
    // needs to take out just one occurrence.
    if (device && !m_devices.contains(device))
        m_devices.append(device);
}

bool ZuMediaDevices::removeDevice(ZuMediaDevice* device)
{
    return m_devices.removeOne(device);
}

void ZuMediaDevices::removeMidiReceiver(IMidiEventReceiver* receiver)
{
    for (ZuMediaDevice* d : m_devices) {
        if (d->kind() == kMediaDeviceMidi)
            d->removeReceiver(receiver);
    }
}

QStringList ZuMediaDevices::deviceNames(int kind, const QStringList& excluded) const
{
    QStringList names;
    for (ZuMediaDevice* d : m_devices) {
        if (d->kind() == kind && !excluded.contains(d->name()))
            names << d->name();
    }
    return names;
}

QList<ZuMediaDevice*> ZuMediaDevices::devicesOfKind(int kind, const QString& label, const QStringList& excluded) const
{
    QList<ZuMediaDevice*> found;
    for (ZuMediaDevice* d : m_devices) {
        // An empty label accepts devices with whatever label; findDeviceByLabel differs here.
        if (d->kind() == kind && !excluded.contains(d->name()) && (label.isEmpty() || d->label() == label))
            found << d;
    }
    return found;
}

QList<ZuMediaDevice*> ZuMediaDevices::allDevices() const
{
    return m_devices;
}

ZuMediaDevice* ZuMediaDevices::findDeviceByLabel(int kind, const QString& label, const QStringList& excluded) const
{
    for (ZuMediaDevice* d : m_devices) {
        // The label is compared as it stands, so an empty one finds a device that has no label.
        if (d->kind() == kind && !excluded.contains(d->name()) && d->label() == label)
            return d;
    }
    return nullptr;
}

ZuMediaDevice* ZuMediaDevices::firstDevice(int kind) const
{
    for (ZuMediaDevice* d : m_devices) {
        if (d->kind() == kind)
            return d;
    }
    return nullptr;
}

ZuMediaDevice* ZuMediaDevices::findDevice(const QString& text, int kind) const
{
    for (ZuMediaDevice* d : m_devices) {
        if (d->kind() != kind)
            continue;
        // "Synth" matches by equality, and "Synth: Out 1" matches because it contains "Synth: ".
        // The separator keeps a device called "Syn" from matching that entry.
        if (d->name() == text || text.contains(d->name() + QLatin1String(kSeparator)))
            return d;
    }
    return nullptr;
}

ZuMediaDevice* ZuMediaDevices::findDeviceWithBus(const QString& busName, int kind) const
{
    ZuMediaDevice* found = nullptr;
    for (ZuMediaDevice* d : m_devices) {
        // The prefix is not stripped, so busName has to be the bare node name. The loop runs on
        // after a match, which lets a later device replace an earlier one.
        if (d->kind() == kind && d->findBusNode(busName, kBusDirectionAny, false))
            found = d;
    }
    return found;
}

QStringList ZuMediaDevices::busEntries(int kind, const QStringList& excluded, bool inputs) const
{
    QStringList entries;
    for (ZuMediaDevice* d : devicesOfKind(kind, QString(), excluded)) {
        for (const QString& bus : inputs ? d->inputBusNames() : d->outputBusNames())
            entries << entryText(d->name(), bus);
    }
    return entries;
}

QStringList ZuMediaDevices::inputBusEntries(int kind, const QStringList& excluded) const
{
    return busEntries(kind, excluded, true);
}

QStringList ZuMediaDevices::outputBusEntries(int kind, const QStringList& excluded) const
{
    return busEntries(kind, excluded, false);
}

QMenu* ZuMediaDevices::inputBusMenu(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                     const QString& firstEntry) const
{
    QMenu* menu = ZuMenuFactory::createMenu(QString(), parent);
    if (!firstEntry.isEmpty())
        menu->addAction(firstEntry);
    const QIcon check(imagePath(QLatin1String(kCheckMark)));
    for (ZuMediaDevice* d : devicesOfKind(kind, QString(), excluded)) {
        // Collected up front because the grouping below passes over the inputs repeatedly.
        QList<ZuBusNode*> inputs;
        for (ZuBusNode* node : d->busNodes()) {
            if (node->direction() == kBusDirectionInput)
                inputs << node;
        }
        // Starts empty for each device, so two devices that use the same label still get separate
        // submenus.
        QSet<QString> seen;
        for (ZuBusNode* node : qAsConst(inputs)) {
            const QString label = node->label();
            // A label gets its submenu when first met. Inputs labelled A, B, A give a submenu with
            // the first and third input, then one with the second.
            if (label.isEmpty() || seen.contains(label))
                continue;
            seen.insert(label);
            QMenu* sub = ZuMenuFactory::createMenu(d->name(), menu);
            for (ZuBusNode* other : qAsConst(inputs)) {
                if (other->label() != label)
                    continue;
                const QString text = entryText(d->name(), other->name());
                QAction* action = sub->addAction(text);
                if (text == current)
                    action->setIcon(check);
            }
            menu->addMenu(sub);
        }
        // Inputs without a label follow the device's submenus, wherever they stood in the node
        // list.
        for (ZuBusNode* node : qAsConst(inputs)) {
            if (node->label().isEmpty())
                menu->addAction(entryText(d->name(), node->name()));
        }
    }
    return keepIfUsed(menu);
}

QMenu* ZuMediaDevices::outputBusMenu(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                      const QString& firstEntry) const
{
    QMenu* menu = ZuMenuFactory::createMenu(QString(), parent);
    if (!firstEntry.isEmpty())
        menu->addAction(firstEntry);
    const QIcon check(imagePath(QLatin1String(kCheckMark)));
    for (const QString& entry : outputBusEntries(kind, excluded)) {
        QAction* action = menu->addAction(entry);
        if (entry == current)
            action->setIcon(check);
    }
    return keepIfUsed(menu);
}

ZuBus* ZuMediaDevices::selectInputBus(int kind, QWidget* parent, const QStringList& excluded, const QString& current,
                                      const QString& firstEntry, const QString& title)
{
    // Frees the menu on every return below. The chosen action belongs to the menu, so its text has
    // to be read before this pointer goes out of scope.
    std::unique_ptr<QMenu> menu(inputBusMenu(kind, parent, excluded, current, firstEntry));
    if (!menu)
        return nullptr;
    if (!title.isEmpty())
        menu->setTitle(title);
    QAction* chosen = ZuMenuFactory::exec(menu.get(), QCursor::pos());
    if (!chosen)
        return nullptr;
    const QString text = chosen->text();
    // The extra first entry stands for no bus and gives null, the same result as closing the menu
    // without a choice.
    if (!firstEntry.isEmpty() && text == firstEntry)
        return nullptr;
    ZuMediaDevice* device = findDevice(text, kind);
    // The device is found again from the text rather than kept with the action. It gets the bare
    // bus name, and null comes back when no device matches.
    return device ? device->createInputBus(stripNamePrefix(text)) : nullptr;
}

ZuBus* ZuMediaDevices::selectOutputBus(int kind, QWidget* parent, const QStringList& excluded, const QString&,
                                       const QString& firstEntry)
{
    std::unique_ptr<QMenu> menu(ZuMenuFactory::createMenu(QString(), parent));
    // An empty first entry is not added, which is why the test after the choice checks for
    // emptiness too.
    if (!firstEntry.isEmpty())
        menu->addAction(firstEntry);
    for (const QString& entry : outputBusEntries(kind, excluded))
        menu->addAction(entry);
    // With neither a first entry nor an output there is nothing to show, so the menu is not
    // opened.
    if (menu->actions().isEmpty())
        return nullptr;
    QAction* chosen = ZuMenuFactory::exec(menu.get(), QCursor::pos());
    if (!chosen)
        return nullptr;
    const QString text = chosen->text();
    if (!firstEntry.isEmpty() && text == firstEntry)
        return nullptr;
    ZuMediaDevice* device = findDevice(text, kind);
    return device ? device->createOutputBus(text) : nullptr;
}

ZuBus* ZuMediaDevices::createInputBus(int kind, const QString& entry)
{
    ZuMediaDevice* device = findDevice(entry, kind);
    // Takes the same path as a menu choice, so an entry text kept by a caller works as long as a
    // device of that name and kind is registered.
    return device ? device->createInputBus(stripNamePrefix(entry)) : nullptr;
}

ZuBus* ZuMediaDevices::createOutputBus(int kind, const QString& entry)
{
    ZuMediaDevice* device = findDevice(entry, kind);
    return device ? device->createOutputBus(stripNamePrefix(entry)) : nullptr;
}

void ZuMediaDevices::releaseBus(ZuBus* bus)
{
    // The bus names its own device, so this works even if that device is no longer in the list. A
    // bus without a device is left alone.
    if (bus && bus->mediaDevice())
        bus->mediaDevice()->releaseBus(bus);
}

QStringList* ZuMediaDevices::namesList()
{
    // Hands out the member itself, so changes made by the caller take effect here. The pointer is
    // valid only while this object lives.
    return &m_names;
}

// "Synth: Out 1" has its separator at 5 and goes on to the global function, while ": Out 1" (0)
// and "Out 1" (-1) come back unchanged. The leading :: is needed, as the plain name would call
// this method again.
QString ZuMediaDevices::stripNamePrefix(const QString& entry)
{
    // An entry has a device name before its separator; one that starts with
    // the separator is a bus name as it stands.
    return entry.indexOf(QLatin1String(kSeparator)) > 0 ? ::stripNamePrefix(entry) : entry;
}

QString ZuMediaDevices::entryText(const QString& deviceName, const QString& busName)
{
    // The bus name is appended after the substitution, so percent signs in either name stay plain
    // text.
    return QStringLiteral("%1: ").arg(deviceName) + busName;
}
