#pragma once

#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class IZuInsertCatalogue;
class QGuiValue;
class ZuAudioChannel;
class ZuAudioInsertPlugin;

// The insert rack of one channel strip, held as the channel's child node
// "ZuAudioInserts" and saved with the media project: sixteen slots, each a
// child node that names its plug-in and holds the object made from the
// catalogue; per slot a plug-in menu, an enable switch and an editor
// switch. A loaded plug-in's process sits in the channel's insert slot of
// the same index. Choosing a menu item loads that plug-in into the slot
// ("No Fx" empties it), the enable switch switches the channel's slot and
// the editor switch opens and closes the plug-in's editor window. GUI thread.
class ZuAudioInserts : public ZuNode, public ZuValueContainer
{
    Q_OBJECT

public:
    static constexpr int kSlotCount = 16;
    // Value ids of slot index 0; slot s adds s.
    static constexpr int kInsertValueId = 5000;
    static constexpr int kEnableValueId = 5016;
    static constexpr int kEditValueId = 5032;
    // Menu item 0, and the name prefixes of the two plug-in generations.
    static const QString kNoFx;
    static const QString kMox3Prefix;
    static const QString kMox2Prefix;

    // How the rack reaches the plug-in catalogue; handed down at start-up.
    using CatalogueAccess = std::function<IZuInsertCatalogue*()>;
    static void setCatalogue(CatalogueAccess access);
    // The catalogue now, or null.
    static IZuInsertCatalogue* catalogue();

    // The 48 slot values; follows the catalogue's changes.
    explicit ZuAudioInserts(ZuAudioChannel* channel);
    // Unloads and removes every slot's node.
    ~ZuAudioInserts() override;

    // The strip the rack belongs to; set again when the channel attaches.
    virtual void setChannel(ZuAudioChannel* channel);
    virtual ZuAudioChannel* channel() const;
    virtual int slotCount() const;

    // The slot node with the index, or null; obtain makes one when missing.
    Q_INVOKABLE ZuAudioInsertPlugin* findPlugin(int index) const;
    ZuAudioInsertPlugin* obtainPlugin(int index);

    // "No Fx", then "MOX3: " with the display name of every listed effect
    // that is valid and enabled, in the catalogue's order.
    QStringList insertMenuItems() const;
    // Loads the plug-ins the slot nodes name and shows them in the menus;
    // removes nodes named "No Fx".
    virtual void applyPlugins();
    // Takes the object's process out of the channel's insert chain,
    // wherever it sits, without deleting it.
    void removeFromChannel(int index, QObject* plugin);
    // Puts the object's process into the channel's insert slot of the index,
    // enabled as the slot's switch says; nothing without a channel.
    void placeInChannel(int index, QObject* plugin);

    // The slot's plug-in editor window: opened for a loaded plug-in that
    // has an editor (false otherwise), closed, and whether one is open.
    // The editor switch follows.
    bool openEditor(int index);
    void closeEditor(int index);
    bool isEditorOpen(int index) const;

    // Values told again are no choice.
    void updateAllValues() override;

    // Node.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    // A slot's menu choice, enable switch or editor switch took effect.
    void valueChanged(QGuiValue* value);
    // The slot's editor closed: its editor switch goes to 0.
    void editorClosed(int index);
    // Every menu that differs from the catalogue's list takes it.
    void updatePlugins();

private:
    // The slot nodes, and removing one after it unloaded.
    QList<ZuAudioInsertPlugin*> slotNodes() const;
    void dropSlotNode(ZuAudioInsertPlugin* node);
    void connectSlotNode(ZuAudioInsertPlugin* node);
    // The plug-in of the menu item the slot's value names.
    void choosePlugin(int index, const QGuiValue* value);
    void enableInChannel(int index, bool enabled);
    void setEditSwitch(int index, bool on);

    QPointer<ZuAudioChannel> m_channel;
    // Set while the rack sets its own values, which are then no choice.
    bool m_settingValues = false;
};
