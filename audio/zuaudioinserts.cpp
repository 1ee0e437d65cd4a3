/*
 * Turns the values of a channel's insert slots into loaded plug-ins. A changed value arrives in
 * valueChanged, which sorts it by id range into a menu choice, an enable switch or an editor
 * switch; a menu choice makes or drops the slot's node, and the node calls back into the rack to
 * enter or leave the channel. While m_settingValues is set, valueChanged ignores changes, so the
 * rack can write its own values without starting another load or close. After reading a document
 * the slots are only named, and applyPlugins loads them.
 */
#include "audio/zuaudioinserts.h"

#include "audio/izuinsertcatalogue.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioinsertplugin.h"
#include "framework/qguivalue.h"

#include <QScopedValueRollback>

#include <algorithm>

const QString ZuAudioInserts::kNoFx = QStringLiteral("No Fx");
const QString ZuAudioInserts::kMox3Prefix = QStringLiteral("MOX3: ");
const QString ZuAudioInserts::kMox2Prefix = QStringLiteral("MOX2: ");

namespace {

const QString kSlotClass = QStringLiteral("ZuAudioInsertPlugin");
constexpr double kSwitchOn = 1.0;

ZuAudioInserts::CatalogueAccess& catalogueAccess()
{
    // A local static is built on first use, so the order in which other static objects start up
    // does not matter.
    static ZuAudioInserts::CatalogueAccess access;
    return access;
}

} // namespace

void ZuAudioInserts::setCatalogue(CatalogueAccess access)
{
    catalogueAccess() = std::move(access);
}

IZuInsertCatalogue* ZuAudioInserts::catalogue()
{
    const CatalogueAccess& access = catalogueAccess();
    // Calling an empty std::function would throw, so without an accessor the answer is null.
    // Callers ask afresh each time and check for null.
    return access ? access() : nullptr;
}

ZuAudioInserts::ZuAudioInserts(ZuAudioChannel* channel)
    : ZuNode(QStringLiteral("ZuAudioInserts")),
      ZuValueContainer(this),
      m_channel(channel)
{
    // The three id ranges adjoin without overlap: menus 5000 to 5015, enable switches 5016 to
    // 5031, editor switches 5032 to 5047. Names count from 1, so slot 0 is "Insert1" with id 5000.
    for (int s = 0; s < kSlotCount; ++s)
        addValue(QStringLiteral("Insert%1").arg(s + 1), kInsertValueId + s, 0.0, true, false);
    for (int s = 0; s < kSlotCount; ++s)
        addValue(QStringLiteral("InsertEnable%1").arg(s + 1), kEnableValueId + s, kSwitchOn, true, false);
    for (int s = 0; s < kSlotCount; ++s)
        addValue(QStringLiteral("InsertEdit%1").arg(s + 1), kEditValueId + s, kSwitchOn, true, false);
    // The connection is made only here, so setCatalogue has to come before a rack is built for its
    // menus to follow later changes.
    if (IZuInsertCatalogue* plugins = catalogue())
        plugins->connectChanged(this, [this] { updatePlugins(); });
    updatePlugins();
}

ZuAudioInserts::~ZuAudioInserts()
{
    // Done in the body, while m_channel still exists, because unloading calls back into
    // removeFromChannel.
    for (int s = 0; s < kSlotCount; ++s) {
        if (ZuAudioInsertPlugin* node = findPlugin(s))
            dropSlotNode(node);
    }
}

void ZuAudioInserts::setChannel(ZuAudioChannel* channel)
{
    m_channel = channel;
}

ZuAudioChannel* ZuAudioInserts::channel() const
{
    return m_channel.data();
}

int ZuAudioInserts::slotCount() const
{
    return kSlotCount;
}

QList<ZuAudioInsertPlugin*> ZuAudioInserts::slotNodes() const
{
    // The list is a copy, so callers may remove children while walking it.
    QList<ZuAudioInsertPlugin*> nodes;
    for (ZuNode* child : children()) {
        if (child->name() == kSlotClass) {
            if (auto* node = qobject_cast<ZuAudioInsertPlugin*>(child))
                nodes.append(node);
        }
    }
    return nodes;
}

ZuAudioInsertPlugin* ZuAudioInserts::findPlugin(int index) const
{
    // If two nodes carry the same index, the first in child order is taken.
    for (ZuAudioInsertPlugin* node : slotNodes()) {
        if (node->index() == index)
            return node;
    }
    return nullptr;
}

ZuAudioInsertPlugin* ZuAudioInserts::obtainPlugin(int index)
{
    if (ZuAudioInsertPlugin* node = findPlugin(index))
        return node;
    auto* node = new ZuAudioInsertPlugin(this);
    connectSlotNode(node);
    node->setIndex(index);
    addChild(node);
    return node;
}

void ZuAudioInserts::connectSlotNode(ZuAudioInsertPlugin* node)
{
    // Disconnecting first keeps a single connection however often this runs; applyPlugins calls it
    // for nodes that may already be connected.
    disconnect(node, &ZuAudioInsertPlugin::editorClosed, this, &ZuAudioInserts::editorClosed);
    connect(node, &ZuAudioInsertPlugin::editorClosed, this, &ZuAudioInserts::editorClosed);
}

void ZuAudioInserts::dropSlotNode(ZuAudioInsertPlugin* node)
{
    // Unloading needs the node's index and rack. Callers must not use the node after this.
    node->unloadPlugin();
    removeChild(node);
}

QStringList ZuAudioInserts::insertMenuItems() const
{
    QStringList items{kNoFx};
    if (IZuInsertCatalogue* plugins = catalogue()) {
        for (const IZuInsertCatalogue::Entry& entry : plugins->insertEntries()) {
            // Instruments, invalid and disabled entries are left out, so a menu position counts
            // only the listed effects, with "No Fx" at 0.
            if (!entry.instrument && entry.valid && entry.enabled)
                items.append(kMox3Prefix + entry.displayName);
        }
    }
    return items;
}

void ZuAudioInserts::updatePlugins()
{
    const QStringList items = insertMenuItems();
    for (int s = 0; s < kSlotCount; ++s) {
        QGuiValue* value = valueById(kInsertValueId + s);
        // Only the list is replaced; the plug-in loaded in the slot stays. Equal lists are left
        // alone.
        if (value && value->menuItems() != items)
            value->setMenuItems(items);
    }
}

void ZuAudioInserts::applyPlugins()
{
    // The values set below describe slots already loaded; without this, valueChanged would take
    // them for choices. The rollback restores the earlier state, so nested use keeps the flag set.
    const QScopedValueRollback<bool> setting(m_settingValues, true);
    for (int s = 0; s < kSlotCount; ++s) {
        QGuiValue* insert = valueById(kInsertValueId + s);
        ZuAudioInsertPlugin* node = findPlugin(s);
        if (!node)
            continue;
        if (node->pluginName() == kNoFx) {
            dropSlotNode(node);
            continue;
        }
        // A node not made by obtainPlugin may have no rack yet, and loadPlugin can place the
        // plug-in only through one.
        node->setRack(this);
        connectSlotNode(node);
        // With the menu "No Fx", "MOX3: Echo", the name "MOX3: Echo" gives 1. A name not listed
        // gives -1 and is shown as item 0, while the node stays and keeps its name for saving.
        const int position = insert ? int(insert->menuItems().indexOf(node->pluginName())) : -1;
        node->loadPlugin(node->pluginName());
        QGuiValue* enable = valueById(kEnableValueId + s);
        QGuiValue* edit = valueById(kEditValueId + s);
        // Both switches are read before the menu value is applied and set back afterwards, so they
        // end as they began.
        const double enabled = enable ? enable->value() : kSwitchOn;
        const double editing = edit ? edit->value() : kSwitchOn;
        if (insert)
            insert->applyValue(std::max(position, 0));
        if (enable)
            enable->setValue(enabled);
        if (edit)
            edit->setValue(editing);
    }
}

void ZuAudioInserts::removeFromChannel(int, QObject* plugin)
{
    ZuAudioChannel* strip = m_channel.data();
    IZuInsertCatalogue* plugins = catalogue();
    if (!strip || !plugin || !plugins)
        return;
    // Taken from the slot that holds it, which need not be the rack's slot.
    ZuAudioProcess* process = plugins->insertProcess(plugin);
    if (process && strip->inserts().contains(process))
        strip->removeInsert(process, false);
}

void ZuAudioInserts::placeInChannel(int index, QObject* plugin)
{
    ZuAudioChannel* strip = m_channel.data();
    IZuInsertCatalogue* plugins = catalogue();
    ZuAudioProcess* process = strip && plugin && plugins ? plugins->insertProcess(plugin) : nullptr;
    if (!process || index < 0 || index >= kSlotCount)
        return;
    // The plug-in's node owns its process; the channel only runs it.
    strip->setDeletesInserts(false);
    strip->setInsert(process, index);
    const QGuiValue* enable = valueById(kEnableValueId + index);
    // A missing enable value counts as switched on.
    strip->setInsertEnabled(index, !enable || enable->value() > 0.0);
}

void ZuAudioInserts::enableInChannel(int index, bool enabled)
{
    ZuAudioChannel* strip = m_channel.data();
    const ZuAudioInsertPlugin* node = findPlugin(index);
    IZuInsertCatalogue* plugins = catalogue();
    ZuAudioProcess* process = strip && node && plugins ? plugins->insertProcess(node->plugin()) : nullptr;
    // With no process in the channel the switch merely keeps its value, which placeInChannel reads
    // when a plug-in is loaded.
    if (process && strip->inserts().contains(process))
        strip->setInsertEnabled(index, enabled);
}

bool ZuAudioInserts::openEditor(int index)
{
    ZuAudioInsertPlugin* node = findPlugin(index);
    IZuInsertCatalogue* plugins = catalogue();
    if (!node || !node->plugin() || !plugins)
        return false;
    // An editor that is already open is kept; only the switch is set again.
    if (!node->editorWindow()) {
        QObject* window = plugins->openInsertEditor(node->plugin());
        if (!window)
            return false;
        node->setEditorWindow(window);
    }
    setEditSwitch(index, true);
    return true;
}

void ZuAudioInserts::closeEditor(int index)
{
    // Closing tells editorClosed, which turns the switch off.
    if (ZuAudioInsertPlugin* node = findPlugin(index))
        node->editorWindowClosed();
}

bool ZuAudioInserts::isEditorOpen(int index) const
{
    const ZuAudioInsertPlugin* node = findPlugin(index);
    return node && node->editorWindow();
}

void ZuAudioInserts::setEditSwitch(int index, bool on)
{
    // Keeps the switch from being taken as a request to open or close the editor.
    const QScopedValueRollback<bool> setting(m_settingValues, true);
    if (QGuiValue* edit = valueById(kEditValueId + index))
        edit->setValue(on ? kSwitchOn : 0.0);
}

void ZuAudioInserts::editorClosed(int index)
{
    // The bounds matter because ids adjoin: index -1 would give 5031, the enable switch of slot
    // 15.
    if (index < 0 || index >= kSlotCount)
        return;
    setEditSwitch(index, false);
}

void ZuAudioInserts::valueChanged(QGuiValue* value)
{
    if (!value || m_settingValues)
        return;
    // The offset within a range is the slot: id 5018 is the enable switch of slot 2, id 5033 the
    // editor switch of slot 1.
    const int id = value->id();
    if (id >= kInsertValueId && id < kInsertValueId + kSlotCount) {
        choosePlugin(id - kInsertValueId, value);
    } else if (id >= kEnableValueId && id < kEnableValueId + kSlotCount) {
        enableInChannel(id - kEnableValueId, value->value() > 0.0);
    } else if (id >= kEditValueId && id < kEditValueId + kSlotCount) {
        const int index = id - kEditValueId;
        // When no editor can be opened, the switch goes back to off.
        if (value->value() <= 0.0)
            closeEditor(index);
        else if (!openEditor(index))
            setEditSwitch(index, false);
    }
}

void ZuAudioInserts::choosePlugin(int index, const QGuiValue* value)
{
    const QStringList items = value->menuItems();
    const double number = value->value();
    // Written as a negated test so that NaN is refused too. A fraction is cut off: 2.7 picks item
    // 2.
    if (!(number >= 0.0 && number < double(items.size())))
        return;
    const QString name = items.at(int(number));
    ZuAudioInsertPlugin* node = findPlugin(index);
    if (name == kNoFx) {
        if (node)
            dropSlotNode(node);
        setEditSwitch(index, false);
        return;
    }
    // Choosing the loaded plug-in again keeps the object and its open editor. A node that has the
    // name but no object goes on to load.
    if (node && node->plugin() && node->pluginName() == name)
        return;
    node = obtainPlugin(index);
    node->setRack(this);
    node->loadPlugin(name);
    // A plug-in that did not load leaves the slot showing "No Fx".
    if (!node->plugin()) {
        dropSlotNode(node);
        const QScopedValueRollback<bool> setting(m_settingValues, true);
        if (QGuiValue* insert = valueById(kInsertValueId + index))
            insert->setValue(0.0);
    }
    // Unloading the previous plug-in closes its editor without emitting editorClosed, so the
    // switch is turned off here.
    setEditSwitch(index, false);
}

void ZuAudioInserts::updateAllValues()
{
    const QScopedValueRollback<bool> setting(m_settingValues, true);
    ZuValueContainer::updateAllValues();
}

bool ZuAudioInserts::writeProperties(QDomElement& element, QDomElement& properties)
{
    ZuNode::writeProperties(element, properties);
    return writeValues(element, properties);
}

bool ZuAudioInserts::readProperties(const QDomElement& element, const QDomElement& properties)
{
    ZuNode::readProperties(element, properties);
    // The document's child elements make the slot nodes anew.
    for (ZuAudioInsertPlugin* node : slotNodes())
        removeChild(node);
    // Values read from a document are no choice: applying loads the slots.
    const QScopedValueRollback<bool> setting(m_settingValues, true);
    // The flag is still set while the values are read, so a stored menu number loads nothing by
    // itself.
    return readValues(element, properties);
}
