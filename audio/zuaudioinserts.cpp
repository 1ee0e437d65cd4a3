#include "audio/zuaudioinserts.h"

#include "audio/izuinsertcatalogue.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudioinsertplugin.h"
#include "framework/qguivalue.h"

#include <algorithm>

const QString ZuAudioInserts::kNoFx = QStringLiteral("No Fx");
const QString ZuAudioInserts::kMox3Prefix = QStringLiteral("MOX3: ");
const QString ZuAudioInserts::kMox2Prefix = QStringLiteral("MOX2: ");

namespace {

const QString kSlotClass = QStringLiteral("ZuAudioInsertPlugin");
constexpr double kSwitchOn = 1.0;

ZuAudioInserts::CatalogueAccess& catalogueAccess()
{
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
    return access ? access() : nullptr;
}

ZuAudioInserts::ZuAudioInserts(ZuAudioChannel* channel)
    : ZuNode(QStringLiteral("ZuAudioInserts")),
      ZuValueContainer(this),
      m_channel(channel)
{
    for (int s = 0; s < kSlotCount; ++s)
        addValue(QStringLiteral("Insert%1").arg(s + 1), kInsertValueId + s, 0.0, true, false);
    for (int s = 0; s < kSlotCount; ++s)
        addValue(QStringLiteral("InsertEnable%1").arg(s + 1), kEnableValueId + s, kSwitchOn, true, false);
    for (int s = 0; s < kSlotCount; ++s)
        addValue(QStringLiteral("InsertEdit%1").arg(s + 1), kEditValueId + s, kSwitchOn, true, false);
    if (IZuInsertCatalogue* plugins = catalogue())
        plugins->connectChanged(this, [this] { updatePlugins(); });
    updatePlugins();
}

ZuAudioInserts::~ZuAudioInserts()
{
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
    disconnect(node, &ZuAudioInsertPlugin::editorClosed, this, &ZuAudioInserts::editorClosed);
    connect(node, &ZuAudioInsertPlugin::editorClosed, this, &ZuAudioInserts::editorClosed);
}

void ZuAudioInserts::dropSlotNode(ZuAudioInsertPlugin* node)
{
    node->unloadPlugin();
    removeChild(node);
}

QStringList ZuAudioInserts::insertMenuItems() const
{
    QStringList items{kNoFx};
    if (IZuInsertCatalogue* plugins = catalogue()) {
        for (const IZuInsertCatalogue::Entry& entry : plugins->insertEntries()) {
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
        if (value && value->menuItems() != items)
            value->setMenuItems(items);
    }
}

void ZuAudioInserts::applyPlugins()
{
    for (int s = 0; s < kSlotCount; ++s) {
        QGuiValue* insert = valueById(kInsertValueId + s);
        ZuAudioInsertPlugin* node = findPlugin(s);
        if (!node)
            continue;
        if (node->pluginName() == kNoFx) {
            dropSlotNode(node);
            continue;
        }
        node->setRack(this);
        connectSlotNode(node);
        const int position = insert ? int(insert->menuItems().indexOf(node->pluginName())) : -1;
        node->loadPlugin(node->pluginName());
        QGuiValue* enable = valueById(kEnableValueId + s);
        QGuiValue* edit = valueById(kEditValueId + s);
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

void ZuAudioInserts::editorClosed(int index)
{
    if (index < 0 || index >= kSlotCount)
        return;
    if (QGuiValue* edit = valueById(kEditValueId + index))
        edit->setValue(0.0);
}

void ZuAudioInserts::valueChanged(QGuiValue*) {}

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
    return readValues(element, properties);
}
