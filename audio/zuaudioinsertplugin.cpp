/*
 * A slot node carries a plug-in from the catalogue into the channel and back. Loading first
 * unloads what was there, then asks the catalogue for the object and the rack to place it;
 * unloading closes the editor window, leaves the channel and only then releases the object.
 * Object, window and rack are held through QPointer, so each reads as null once deleted elsewhere.
 * Saving and reading handle only the name and kind.
 */
#include "audio/zuaudioinsertplugin.h"

#include "audio/izuinsertcatalogue.h"
#include "audio/zuaudioinserts.h"

#include <QMetaObject>

namespace {

const QString kPluginNameAttribute = QStringLiteral("pluginName");
const QString kPluginVersionAttribute = QStringLiteral("pluginVersion");

// Closes a window and deletes it, unless closing already did; later when
// the window itself may be calling.
void closeWindow(QObject* window, bool later)
{
    // Turns null if closing deletes the window, which prevents a second delete below.
    QPointer<QObject> guard(window);
    // A window's own close; the engine knows no widget class.
    if (window->metaObject()->indexOfMethod("close()") >= 0)
        QMetaObject::invokeMethod(window, "close", Qt::DirectConnection);
    if (!guard)
        return;
    if (later)
        guard->deleteLater();
    else
        delete guard.data();
}

} // namespace

ZuAudioInsertPlugin::ZuAudioInsertPlugin(ZuAudioInserts* rack)
    : ZuNode(QStringLiteral("ZuAudioInsertPlugin")),
      m_rack(rack)
{
}

ZuAudioInsertPlugin::~ZuAudioInsertPlugin()
{
    unloadPlugin();
}

QString ZuAudioInsertPlugin::plainPluginName() const
{
    // Both prefixes are six characters long, so one length cuts either: "MOX2: Echo" gives "Echo".
    if (m_pluginName.startsWith(ZuAudioInserts::kMox3Prefix) || m_pluginName.startsWith(ZuAudioInserts::kMox2Prefix))
        return m_pluginName.mid(ZuAudioInserts::kMox3Prefix.size());
    return m_pluginName;
}

bool ZuAudioInsertPlugin::hasPlugin() const
{
    return m_pluginName != ZuAudioInserts::kNoFx;
}

void ZuAudioInsertPlugin::loadPlugin(const QString& name)
{
    unloadPlugin();
    m_pluginName = name;
    if (!name.startsWith(ZuAudioInserts::kMox3Prefix))
        return;
    IZuInsertCatalogue* catalogue = ZuAudioInserts::catalogue();
    m_plugin = catalogue ? catalogue->createInsert(name.mid(ZuAudioInserts::kMox3Prefix.size())) : nullptr;
    m_pluginKind = kKindMox3;
    ZuAudioInserts* rack = m_rack.data();
    if (rack && m_plugin)
        rack->placeInChannel(index(), m_plugin.data());
}

void ZuAudioInsertPlugin::setEditorWindow(QObject* window)
{
    m_editorWindow = window;
    // A plug-in window tells when it is closed or hidden on screen.
    if (window && window->metaObject()->indexOfSignal("windowClosed()") >= 0)
        connect(window, SIGNAL(windowClosed()), this, SLOT(editorWindowClosed()), Qt::UniqueConnection);
}

void ZuAudioInsertPlugin::unloadPlugin()
{
    if (QObject* window = m_editorWindow.data()) {
        // Cleared before closing, because the window may signal windowClosed() while it closes;
        // editorWindowClosed() then finds null and returns, without a second delete or an
        // editorClosed signal.
        m_editorWindow.clear();
        closeWindow(window, false);
    }
    QObject* plugin = m_plugin.data();
    if (!plugin)
        return;
    // The channel must let go first: the rack looks up the process through the plug-in object,
    // which has to exist still.
    if (ZuAudioInserts* rack = m_rack.data())
        rack->removeFromChannel(index(), plugin);
    if (m_pluginKind == kKindMox3) {
        if (IZuInsertCatalogue* catalogue = ZuAudioInserts::catalogue())
            catalogue->releaseInsert(plugin);
    }
    m_plugin.clear();
    m_pluginKind = kKindNone;
}

void ZuAudioInsertPlugin::editorWindowClosed()
{
    QObject* window = m_editorWindow.data();
    if (!window)
        return;
    m_editorWindow.clear();
    // Deleted later because this slot may be running inside the window's own signal.
    closeWindow(window, true);
    emit editorClosed(index());
}

bool ZuAudioInsertPlugin::writeProperties(QDomElement& element, QDomElement& properties)
{
    ZuNode::writeProperties(element, properties);
    writeStringAttribute(properties, kPluginNameAttribute, m_pluginName);
    writeIntAttribute(properties, kPluginVersionAttribute, m_pluginKind);
    return true;
}

bool ZuAudioInsertPlugin::readProperties(const QDomElement& element, const QDomElement& properties)
{
    ZuNode::readProperties(element, properties);
    // Records the name without loading; a missing attribute keeps the present one.
    m_pluginName = readStringAttribute(properties, kPluginNameAttribute, m_pluginName);
    m_pluginKind = readIntAttribute(properties, kPluginVersionAttribute, kKindNone);
    return true;
}
