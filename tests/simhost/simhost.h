#pragma once

#include "framework/sdkbase/funknown.h"
#include "simhost/simlog.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace SimHost {

class SimAudioStreamService;
class SimChannel;
class SimClip;
class SimCommands;
class SimDeviceManager;
class SimEvent;
class SimMediaPool;
class SimNote;
class SimLocale;
class SimNode;
class SimObjectTree;
class SimProject;
class SimProjectEdit;
class SimProjectManager;
class SimTrack;
class SimTransport;
class SimUpdateHandler;
class SimWindowService;

// The simulated host: the context handed to the module, whose getService
// answers from a table of services and per-id factories, the host's update
// handler and the log of every call across the boundary.
class SimHost
{
public:
    SimHost();
    // Releases what the host holds; what the module still holds stays.
    ~SimHost();

    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // The context for the module's initialise (no reference added).
    Tarvik::FUnknown* context() const;
    SimLog& log() { return m_log; }
    SimUpdateHandler* updateHandler() const { return m_updateHandler; }
    // The project manager service, also behind the context's loader.
    SimProjectManager* projectManager() const { return m_projectManager; }
    // The other services the context hands out (the host holds them).
    SimTransport* transport() const { return m_transport; }
    SimDeviceManager* deviceManager() const { return m_deviceManager; }
    SimWindowService* windowService() const { return m_windowService; }
    SimCommands* commands() const { return m_commands; }
    SimLocale* locale() const { return m_locale; }
    SimAudioStreamService* audioStreamService() const { return m_audioStreamService; }
    // The host's top-level objects by name (a service).
    SimObjectTree* objectTree() const { return m_objectTree; }
    // The project edit hook, which the context answers by query unless
    // the id is disabled.
    SimProjectEdit* projectEdit() const { return m_projectEdit; }
    // The media-pool service that makes importers, locations and clips.
    SimMediaPool* mediaPoolService() const { return m_mediaPoolService; }
    // Path objects made from now on refuse to be set to this text.
    void refusePath(const QString& text) { m_refusedPaths.append(text); }

    // Where the host's File Save stores a project that has no path yet.
    void setSavePath(const QString& path) { m_savePath = path; }

    // A service handed out by id (the host keeps one reference).
    void addService(const QString& name, const Tarvik::TUID& iid, Tarvik::FUnknown* service);
    // A new object by id for each request (the caller gets the only reference).
    void addFactory(const QString& name, const Tarvik::TUID& iid, std::function<Tarvik::FUnknown*()> make);
    // The service or factory of the id fails from now on.
    void disable(const Tarvik::TUID& iid);
    // The service or factory of the id answers again.
    void enable(const Tarvik::TUID& iid);

    // The name the context's application info gives ("SimHost" at first).
    void setApplicationName(const QString& name);

    // The test's edit of a host object: adds the code to its pending change
    // code and queues the message for its dependents.
    void edit(SimNode* node, std::int32_t code, std::int32_t message = kEditMessage);
    // Delivers what is queued, then tells the edit hooks of every project
    // whose arrangement the user edited (once per project), then clears the
    // pending codes of the edited objects; answers how many messages went out.
    int flush();
    // What is still live or registered beyond the host's own objects; empty
    // when clean.
    QStringList checkClean() const;
    // Simulated objects alive beyond the context and its service objects.
    int liveBeyondOwn() const;

    // The user's edits of an arrangement (parent: the project's arrangement
    // or a folder). Tracks are held by their parent. Each marks the project
    // edited, so the next flush tells its edit hooks.
    SimTrack* addTrack(SimNode* parent, const QByteArray& type, const QString& title);
    void removeTrack(SimNode* parent, SimNode* track);
    // Appends the track to the other parent.
    void moveTrack(SimNode* from, SimNode* track, SimNode* to);
    // A copy with the track's sections, placed after it.
    SimTrack* copyTrack(SimNode* parent, SimTrack* track, const QString& title);
    // Renames the track and its channel's "name" (queued for the flush).
    void rename(SimTrack* track, const QString& title);
    // A new colour in the context: the track's pending change code 8.
    void recolour(SimTrack* track, Tarvik::FUnknown* context, std::uint32_t color);
    // Sets a parameter's value (queued for the flush).
    void setParameter(SimNode* parameter, double value);
    // Takes the track's channel away, telling its dependents 3 then 2 at once.
    void deleteChannel(SimTrack* track);
    // The track's channel deleted as above and a new one made in its place.
    SimChannel* replaceChannel(SimTrack* track);

    // The user's edits of events and parts in a track context (the
    // arrangement's contextOf a track); each gives the track the pending
    // code kEventsChanged. Events and parts are held by the context.
    // An audio event playing a clip of the file (null clip for an empty path).
    SimEvent* addEvent(SimEvent* context, const QString& title, SimClip* clip, double start, double end);
    // A copy with the sections and the clip, placed after it.
    SimEvent* copyEvent(SimEvent* context, SimEvent* event, const QString& title);
    void removeEvent(SimEvent* context, SimEvent* event);
    // A MIDI part (its notes are added with addNote).
    SimEvent* addPart(SimEvent* context, const QString& title, double start, double end);
    // A note of the part (held by it); the part's change flags gain flags.
    SimNote* addNote(SimEvent* part, int channel, int pitch, int velocity, double start, double end,
                     std::int32_t flags = kNotesChanged);
    // A new clip of a file in the host's pool (one reference for the caller).
    SimClip* makeClip(const QString& title, const QString& path);

    static constexpr std::int32_t kEditMessage = 1;
    static constexpr std::int32_t kColorChange = 8;
    static constexpr std::int32_t kWillDestroyMessage = 3;
    static constexpr std::int32_t kDestroyedMessage = 2;
    static constexpr std::int32_t kEventsChanged = 1;
    static constexpr std::int32_t kNotesChanged = 4;

private:
    class Context;

    // The host's File menu: "New" opens an unsaved project, "Save" stores
    // the active one under its path or the save path.
    Tarvik::tresult runCommand(const QString& category, const QString& name);
    // The open project whose arrangement holds the node, or null.
    SimProject* projectOf(SimNode* node) const;
    // Marks the project of the node edited for the next flush.
    void arranged(SimNode* node);

    SimLog m_log;
    Context* m_context = nullptr;
    SimUpdateHandler* m_updateHandler = nullptr;
    SimProjectManager* m_projectManager = nullptr;
    SimTransport* m_transport = nullptr;
    SimDeviceManager* m_deviceManager = nullptr;
    SimWindowService* m_windowService = nullptr;
    SimCommands* m_commands = nullptr;
    SimLocale* m_locale = nullptr;
    SimAudioStreamService* m_audioStreamService = nullptr;
    SimObjectTree* m_objectTree = nullptr;
    SimProjectEdit* m_projectEdit = nullptr;
    SimMediaPool* m_mediaPoolService = nullptr;
    QStringList m_refusedPaths;
    QString m_savePath;
    // Edited objects, held until the flush clears their codes.
    QVector<SimNode*> m_edited;
    // Projects whose arrangement was edited since the last flush; one closed
    // meanwhile is skipped.
    QVector<SimProject*> m_arranged;
};

} // namespace SimHost
