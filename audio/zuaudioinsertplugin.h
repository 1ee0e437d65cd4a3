#pragma once

#include "framework/zunode.h"

#include <QPointer>
#include <QString>

class ZuAudioInserts;

// One occupied slot of an insert rack; its node index is the slot index.
// Records the plug-in by name ("No Fx", or "MOX3: " / "MOX2: " and the
// plug-in's name) and holds the object made from the catalogue for a
// "MOX3: " name. GUI thread.
class ZuAudioInsertPlugin : public ZuNode
{
    Q_OBJECT

public:
    // Generation codes, saved as "pluginVersion".
    static constexpr int kKindNone = 0;
    static constexpr int kKindMox3 = 3;

    explicit ZuAudioInsertPlugin(ZuAudioInserts* rack);
    // Unloads first.
    ~ZuAudioInsertPlugin() override;

    QString pluginName() const { return m_pluginName; }
    void setPluginName(const QString& name) { m_pluginName = name; }
    // The name without a leading "MOX3: " or "MOX2: ".
    QString plainPluginName() const;
    // Anything but "No Fx" (an empty name counts as a plug-in).
    bool hasPlugin() const;
    int pluginKind() const { return m_pluginKind; }
    QObject* plugin() const { return m_plugin.data(); }

    ZuAudioInserts* rack() const { return m_rack.data(); }
    void setRack(ZuAudioInserts* rack) { m_rack = rack; }

    // Takes the name and, for "MOX3: ", the catalogue's plug-in of that
    // name, which the rack then places in its channel; "MOX2: " plug-ins are
    // recorded only.
    void loadPlugin(const QString& name);
    // Closes the editor, takes the plug-in out of the channel and gives it
    // back to the catalogue.
    void unloadPlugin();

    // The plug-in's open editor window, closed and deleted with the slot;
    // its signal windowClosed(), when it has one, closes it here too.
    void setEditorWindow(QObject* window);
    QObject* editorWindow() const { return m_editorWindow.data(); }

    // Node.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    // Closes and deletes the editor window and tells the rack.
    void editorWindowClosed();

signals:
    void editorClosed(int index);

private:
    QString m_pluginName;
    QPointer<QObject> m_plugin;
    QPointer<QObject> m_editorWindow;
    QPointer<ZuAudioInserts> m_rack;
    int m_pluginKind = kKindNone;
};
