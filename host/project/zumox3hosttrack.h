#pragma once

#include "host/project/izuhosttrack.h"
#include "host/access/izumox3hostcolorlistener.h"
#include "host/project/izumox3hosttrack.h"
#include "host/access/zumox3hostcolor.h"
#include "host/project/zumox3hostprojectdependentnode.h"

#include <QList>

class IZuHostTrackListener;
class ZuMox3HostProject;
class ZuMox3HostValue;

namespace Tarvik {
class IHostServices;
}

// The mirror of one track of the host's project: its identity (unique id
// and owner name, kept in the host track), the host values that follow
// the track's mixer channel, its colour and its listeners. Folder mirrors
// make the track mirrors; the kinds replace what differs.
class ZuMox3HostTrack : public ZuMox3HostProjectDependentNode,
                        public ZuSdkCounted<IZuMox3HostTrack>,
                        public IZuHostTrack,
                        public IZuMox3HostColorListener
{
    Q_OBJECT

public:
    // hostTrack: held with one reference; null for the root folder.
    ZuMox3HostTrack(const QString& name, Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner,
                    std::int32_t trackNumber);
    ~ZuMox3HostTrack() override;

    using ZuObject::release;
    using ZuObject::retain;

    // IZuHostTrack
    void setStringAttribute(const QString& section, const QString& key, const QString& value) override;
    void setInt64Attribute(const QString& section, const QString& key, std::int64_t value) override;
    QString stringAttribute(const QString& section, const QString& key) override;
    bool int32Attribute(const QString& section, const QString& key, std::int32_t& out) override;
    void removeMedia(IZuHostMedia* media) override;
    void addAudioClip(IZuHostMedia* clip, IZuHostProjectEdit* edit, std::int64_t mediaId) override;
    QList<IZuHostMedia*> media() override;
    IZuHostMedia* findMedia(std::int64_t mediaId) override;
    std::int64_t uniqueId() override { return ZuMox3HostProjectNode::uniqueId(); }
    QString name() override;
    QColor color() override { return m_color.color(); }
    void setColor(const QColor& color) override { m_color.setColor(color); }
    IZuHostValue* findValue(const QString& name) override;
    void addTrackListener(IZuHostTrackListener* listener) override;
    void removeTrackListener(IZuHostTrackListener* listener) override;
    void setInsertEffect(const QString& effectName, std::int32_t slot) override;
    void setInstrument(const QString& name) override;
    QString instrumentName() override;
    void setLock(std::int32_t which, bool on) override;
    void setOwnerName(const QString& name) override;
    const QString& ownerName() override { return m_ownerName; }
    void pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot) override;
    void pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot) override;
    std::int32_t trackNumber() override { return m_trackNumber; }
    void updateFromHost() override;
    bool removeTrack(IZuHostTrack* track) override;
    QList<IZuHostTrack*> childTracks(std::int32_t kindMask) override;
    QList<IZuHostTrack*> descendantTracks(std::int32_t kindMask) override;
    IZuHostProject* project() override;
    bool isUniqueIdFree(std::int64_t id) override;
    bool isUniqueIdUnique(IZuHostTrack* track) override;
    bool isMediaIdFree(std::int64_t id) override;
    void syncMedia() override;
    bool hasInstrument() override { return true; }
    QList<IZuHostMedia*> allMedia() override;
    bool int64Attribute(const QString& section, const QString& key, std::int64_t& out) override;

    // IZuMox3HostTrack
    Tarvik::FUnknown* hostTrack() override { return m_hostTrack; }

    // FUnknown and IDependent as the node; IZuMox3HostTrack too.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    // A change of the name parameter or of the registered channel.
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    // IZuMox3HostColorListener: tells the track listeners.
    void colorChanged() override;

    // Own operations of the mirrors.
    // Refreshes the colour, registers the channel and binds "name" and "volume".
    virtual void bindValues();
    virtual QList<ZuMox3HostTrack*> childTrackMirrors(std::int32_t kindMask);
    // Each child's descendants, then the direct child tracks of the mask.
    virtual QList<ZuMox3HostTrack*> descendantTrackMirrors(std::int32_t kindMask);
    virtual void detachChildTrack(ZuNode* node);
    virtual void attachChildTrack(ZuNode* node);
    virtual void writeUniqueId();
    virtual void unbindValues();
    virtual void unregisterChannel();

    // bindValues; tells the listeners valuesChanged when it bound a value.
    void rebindValues();
    // Keeps the unique id, takes the stored or a new one, and a new one
    // when another track of the project has it; then writes it.
    void ensureUniqueId();
    void writeOwnerName();
    // The host track's mixer channel (no reference), or null.
    Tarvik::FUnknown* hostChannel();
    void registerChannel();

    ZuMox3HostProject* ownerProject() const { return m_owner; }
    ZuMox3HostColor& colorMirror() { return m_color; }
    QList<IZuHostTrackListener*> trackListeners() const { return m_listeners; }
    // The host services the mirrors ask for handlers and new objects.
    static Tarvik::IHostServices* hostServices();

    static const QString kTrackSection;
    static constexpr std::int32_t kChannelGoneMessage = 2;
    static constexpr std::int32_t kChannelGoingMessage = 3;

signals:
    void trackChanged(ZuMox3HostTrack* track);
    void trackWillRemove(IZuHostTrack* track);

protected:
    std::int32_t sdkAddRef() override { return ZuMox3HostProjectDependentNode::sdkAddRef(); }
    std::int32_t sdkRelease() override { return ZuMox3HostProjectDependentNode::sdkRelease(); }

    // Binds the value to the channel parameter unless the track holds a
    // value of that name; with anyway the value is made even without the
    // parameter (then following nothing).
    void bindValue(const QString& valueName, const char* parameterName, bool anyway = false);
    ZuMox3HostValue* hostValue(const QString& name) const;
    // Walks a copy of the listener list, skipping listeners removed meanwhile.
    template <typename Visit>
    void tellListeners(Visit visit)
    {
        const QList<IZuHostTrackListener*> listeners = m_listeners;
        for (IZuHostTrackListener* listener : listeners) {
            if (m_listeners.contains(listener))
                visit(listener);
        }
    }
    // Sets a switch of the host track: which 0 "lock", 1 "permanentLock".
    void setHostLock(std::int32_t which, bool on);
    // The host container's container for the object (the track context),
    // with a reference, or null.
    static Tarvik::FUnknown* trackContextOf(Tarvik::FUnknown* hostContainer, Tarvik::FUnknown* object);
    // Sets the parameter to every choice whose text is the given one.
    static void chooseByText(Tarvik::FUnknown* parameter, const QString& text);
    // The parameter's text as the host writes it; false when it fails.
    static bool parameterText(Tarvik::FUnknown* parameter, QString& text);
    void tellPluginLoaded(IZuHostPlugin* plugin, std::int32_t slot);
    void tellPluginRemoved(IZuHostPlugin* plugin, std::int32_t slot);
    // The direct child nodes that are track mirrors of the mask.
    QList<ZuMox3HostTrack*> trackChildren(std::int32_t kindMask) const;
    // The child nodes of the class that are media, in child order.
    QList<IZuHostMedia*> mediaChildren(const char* className) const;

private:
    QString m_ownerName;
    QList<ZuMox3HostValue*> m_values;
    QList<Tarvik::FUnknown*> m_hostNodes;
    ZuMox3HostColor m_color;
    QList<IZuHostTrackListener*> m_listeners;
    Tarvik::FUnknown* m_hostTrack = nullptr;
    ZuMox3HostProject* m_owner = nullptr;
    Tarvik::FUnknown* m_channel = nullptr;
    std::int32_t m_trackNumber = 0;

    static constexpr std::int32_t kTextCapacity = 256;
};
