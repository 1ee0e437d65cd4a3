/*
 * Plays the host side for tests of a module: it hands out a context, answers service requests by
 * id and makes the edits a user would make. A request reaches Context::getService, which logs it
 * and then queries a stored object or makes a new one from a factory. Edits change the nodes at
 * once, and flush() later delivers the queued messages, tells the edited projects' hooks and
 * clears the change codes, in that order. The context owns the services by reference count, while
 * SimHost keeps plain pointers to them. checkClean() compares what is left with what the host
 * itself holds.
 */
#include "simhost/simhost.h"

#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostapplicationinfo.h"
#include "host/hostapi/ihostprojectedit.h"
#include "host/hostapi/ihosttransport.h"
#include "host/hostapi/ihostprojectloader.h"
#include "simhost/simattributelist.h"
#include "simhost/simaudiostreamservice.h"
#include "simhost/simchannel.h"
#include "simhost/simclip.h"
#include "simhost/simevent.h"
#include "simhost/simmediapool.h"
#include "simhost/simnote.h"
#include "simhost/simcommands.h"
#include "simhost/simdevicemanager.h"
#include "simhost/simlocale.h"
#include "simhost/simtermination.h"
#include "simhost/simtrack.h"
#include "simhost/simtransport.h"
#include "simhost/simwindowservice.h"
#include "simhost/simnode.h"
#include "simhost/simobject.h"
#include "simhost/simobjecttree.h"
#include "simhost/simpath.h"
#include "simhost/simproject.h"
#include "simhost/simprojectedit.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simspeakerarrangement.h"
#include "simhost/simupdatehandler.h"
#include "simhost/simvideoplayer.h"

#include <QVector>

#include <algorithm>
#include <functional>

namespace SimHost {

// One reference-counted object behind three interfaces, so the module can keep it beyond the
// SimHost that made it. The destructor is private because release() ends its life, not a delete
// from outside.
class SimHost::Context : public SimObject,
                         public Tarvik::IHostServices,
                         public Tarvik::IHostApplicationInfo,
                         public Tarvik::IHostProjectLoader
{
public:
    // One row of the table, keyed by iid. With object set, requests share that object and the row
    // owns one reference to it. With make set, each request gets a new object. With neither, the
    // row only carries the disabled flag.
    struct Service
    {
        QString name;
        Tarvik::TUID iid;
        Tarvik::FUnknown* object;
        std::function<Tarvik::FUnknown*()> make;
        bool disabled;
    };

    explicit Context(SimLog* log) : SimObject(log, QStringLiteral("context"))
    {
        // Each cast gives the address of the matching base within the object; a query for that id
        // must return that address, not the start of the Context.
        answer(Tarvik::IHostServices::iid, static_cast<Tarvik::IHostServices*>(this));
        answer(Tarvik::IHostApplicationInfo::iid, static_cast<Tarvik::IHostApplicationInfo*>(this));
        answer(Tarvik::IHostProjectLoader::iid, static_cast<Tarvik::IHostProjectLoader*>(this));
    }

    Tarvik::tresult openProject(Tarvik::IHostPath* path, Tarvik::IHostPath* workingPath) override
    {
        const QString file = SimPath::pathOf(path);
        logCall(QStringLiteral("IHostProjectLoader"), QStringLiteral("openProject"),
                QStringLiteral("%1 %2").arg(file, workingPath ? SimPath::pathOf(workingPath) : QStringLiteral("null")));
        // Checked after logging, so a refused call still shows in the log. A null or failing
        // manager gives kResultFalse, which tells it apart from an unusable path.
        if (file.isEmpty())
            return Tarvik::kInvalidArgument;
        return manager && manager->openFile(file) ? Tarvik::kResultOk : Tarvik::kResultFalse;
    }

    Tarvik::tresult reserved4() override { return notImplemented(QStringLiteral("reserved4")); }
    Tarvik::tresult reserved5() override { return notImplemented(QStringLiteral("reserved5")); }
    Tarvik::tresult reserved6() override { return notImplemented(QStringLiteral("reserved6")); }

    Tarvik::tresult getName(char16_t* name, std::int32_t capacity) override
    {
        logCall(QStringLiteral("IHostApplicationInfo"), QStringLiteral("getName"), QString::number(capacity));
        // The capacity includes the terminator: "Host" fits in 5 characters, while 4 gives
        // kInvalidArgument and leaves the buffer as it was.
        return writeText(applicationName, name, capacity);
    }

    // Shared by the reserved slots: the call is logged before it is refused, so a test can see
    // that the module made it.
    Tarvik::tresult notImplemented(const QString& operation)
    {
        logCall(QStringLiteral("IHostApplicationInfo"), operation);
        return Tarvik::kNotImplemented;
    }

    // The edit hook is a separate object the context answers for.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override
    {
        // Tried before the general query because the hook's id is not among those the constructor
        // answers for. A row for this id exists only once disable() or a caller has added one, so
        // a missing row means the hook is available.
        if (iid == Tarvik::IHostProjectEdit::iid && editHook && obj) {
            const Service* service = find(iid);
            if (service && service->disabled) {
                *obj = nullptr;
                return Tarvik::kNoInterface;
            }
            return editHook->queryInterface(iid, obj);
        }
        return query(iid, obj);
    }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // Logs the request first, then fails in steps: kInvalidArgument without an output pointer,
    // kNoInterface for an unknown or disabled id, kResultFalse when a row has nothing to give.
    // From the second step on, *obj is null unless a query fills it.
    Tarvik::tresult getService(const Tarvik::TUID& iid, void** obj) override
    {
        Service* service = find(iid);
        QString arguments = SimObject::idName(iid);
        // The log line is the trace of a refused service, so the disabled state is added to the
        // arguments before anything returns.
        if (service && service->disabled)
            arguments += QStringLiteral(" disabled");
        logCall(QStringLiteral("IHostServices"), QStringLiteral("getService"), arguments);
        if (!obj)
            return Tarvik::kInvalidArgument;
        *obj = nullptr;
        if (!service || service->disabled)
            return Tarvik::kNoInterface;
        // The query adds the caller's reference; the one held by the table is untouched.
        if (service->object)
            return service->object->queryInterface(iid, obj);
        Tarvik::FUnknown* made = service->make ? service->make() : nullptr;
        if (!made)
            return Tarvik::kResultFalse;
        const Tarvik::tresult result = made->queryInterface(iid, obj);
        // A made object starts with one reference and the query adds a second, so this release
        // leaves the caller with the only one. If the query failed, it drops the last reference
        // and the object goes away.
        made->release();
        return result;
    }

    // Returns a pointer into the vector, valid only until a row is next appended, so callers use
    // it at once and do not keep it.
    Service* find(const Tarvik::TUID& iid)
    {
        for (Service& s : services) {
            if (s.iid == iid)
                return &s;
        }
        return nullptr;
    }

    // Takes over the reference that the row's object carries. There is one row per id: a later row
    // replaces the earlier one, its disabled flag included, so adding a service again also enables
    // it.
    void add(Service service)
    {
        if (Service* old = find(service.iid)) {
            // The old object's reference belongs to the row being overwritten, so it is dropped
            // here. Adding the same object again works because addService took the new reference
            // beforehand.
            if (old->object)
                old->object->release();
            *old = std::move(service);
            return;
        }
        services.append(std::move(service));
    }

    QVector<Service> services;
    QString applicationName = QStringLiteral("SimHost");
    // The project manager service (held as a service).
    SimProjectManager* manager = nullptr;
    // Held by the context.
    Tarvik::FUnknown* editHook = nullptr;

private:
    ~Context() override
    {
        // The hook is held outside the table and needs its own release. In the loop, an object
        // listed under two ids is released twice, once for each reference taken.
        if (editHook)
            editHook->release();
        for (const Service& s : services) {
            if (s.object)
                s.object->release();
        }
    }
};

// The log comes before both pointers in the class, so it already exists when the context and the
// update handler receive its address.
SimHost::SimHost()
    : m_context(new Context(&m_log)),
      m_updateHandler(new SimUpdateHandler(&m_log))
{
    // Names given here appear in the log in place of the bare id. addService and addFactory name
    // their own ids as well.
    SimObject::nameId(Tarvik::IUpdateHandler::iid, QStringLiteral("IUpdateHandler"));
    SimObject::nameId(Tarvik::IHostAttributeList::iid, QStringLiteral("IHostAttributeList"));
    SimObject::nameId(Tarvik::IHostServices::iid, QStringLiteral("IHostServices"));
    SimObject::nameId(Tarvik::FUnknown::iid, QStringLiteral("FUnknown"));
    SimObject::nameId(Tarvik::IHostApplicationInfo::iid, QStringLiteral("IHostApplicationInfo"));
    SimObject::nameId(Tarvik::IHostProjectLoader::iid, QStringLiteral("IHostProjectLoader"));
    SimObject::nameId(Tarvik::IHostObject::iid, QStringLiteral("IHostObject"));
    // The context keeps the services; these pointers live as long as it.
    addService(QStringLiteral("IUpdateHandler"), Tarvik::IUpdateHandler::iid, m_updateHandler);
    // Creation gave one reference and addService took another. Dropping the first leaves the table
    // as sole owner; the same three steps repeat for the services below.
    m_updateHandler->release();
    m_projectManager = new SimProjectManager(&m_log);
    addService(QStringLiteral("IHostProjectManager"), Tarvik::IHostProjectManager::iid, m_projectManager);
    m_projectManager->release();
    // Lets openProject reach the manager without a table lookup; it adds no reference.
    m_context->manager = m_projectManager;
    m_transport = new SimTransport(&m_log);
    addService(QStringLiteral("IHostTransportState"), Tarvik::IHostTransportState::iid, static_cast<Tarvik::IHostTransportState*>(m_transport));
    // One object under two ids. Both rows use the same cast on purpose: liveBeyondOwn compares
    // these pointers, and a different base address would count the transport twice.
    addService(QStringLiteral("IHostTransport"), Tarvik::IHostTransport::iid, static_cast<Tarvik::IHostTransportState*>(m_transport));
    m_transport->release();
    m_deviceManager = new SimDeviceManager(&m_log);
    addService(QStringLiteral("IHostDeviceManager"), Tarvik::IHostDeviceManager::iid, m_deviceManager);
    m_deviceManager->release();
    m_windowService = new SimWindowService(&m_log);
    addService(QStringLiteral("IHostWindowService"), Tarvik::IHostWindowService::iid, m_windowService);
    m_windowService->release();
    // The module's commands come back into this host through the callback, so File commands act on
    // the project manager set up above.
    m_commands = new SimCommands(&m_log, [this](const QString& category, const QString& name) {
        return runCommand(category, name);
    });
    addService(QStringLiteral("IHostCommands"), Tarvik::IHostCommands::iid, m_commands);
    m_commands->release();
    m_locale = new SimLocale(&m_log);
    addService(QStringLiteral("IHostLocale"), Tarvik::IHostLocale::iid, m_locale);
    m_locale->release();
    m_audioStreamService = new SimAudioStreamService(&m_log);
    addService(QStringLiteral("IHostAudioStreamService"), Tarvik::IHostAudioStreamService::iid,
               m_audioStreamService);
    m_audioStreamService->release();
    // No member points to this one; after the release only the table keeps it.
    auto* termination = new SimTermination(&m_log);
    addService(QStringLiteral("IHostTermination"), Tarvik::IHostTermination::iid, termination);
    termination->release();
    m_objectTree = new SimObjectTree(&m_log);
    addService(QStringLiteral("IHostObjectTree"), Tarvik::IHostObjectTree::iid, m_objectTree);
    m_objectTree->release();
    m_projectEdit = new SimProjectEdit(&m_log);
    SimObject::nameId(Tarvik::IHostProjectEdit::iid, QStringLiteral("IHostProjectEdit"));
    // The creation reference passes to the context here, so no release follows. The hook stays out
    // of the table: it is reached by queryInterface on the context, and getService does not find
    // it.
    m_context->editHook = m_projectEdit;
    m_mediaPoolService = new SimMediaPool(&m_log);
    m_mediaPoolService->setRefusedPaths(&m_refusedPaths);
    addService(QStringLiteral("IHostMediaPool"), Tarvik::IHostMediaPool::iid, m_mediaPoolService);
    m_mediaPoolService->release();
    // The factories capture this pointer and not the host, since the log is all they need.
    SimLog* log = &m_log;
    addFactory(QStringLiteral("IHostAudioEvent"), Tarvik::IHostAudioEvent::iid, [log] {
        return static_cast<Tarvik::IHostAudioEvent*>(new SimEvent(log, "audioEvent", QStringLiteral("new event")));
    });
    addFactory(QStringLiteral("IHostNewMidiPart"), Tarvik::Iid::IHostNewMidiPart, [log] {
        return static_cast<Tarvik::IHostEventObject*>(new SimEvent(log, "part", QStringLiteral("new part")));
    });
    addFactory(QStringLiteral("IHostNewNote"), Tarvik::Iid::IHostNewNote,
               [log] { return static_cast<Tarvik::IHostNote*>(new SimNote(log)); });
    addFactory(QStringLiteral("IHostAudioFileImporter"), Tarvik::IHostAudioFileImporter::iid,
               [log] { return static_cast<Tarvik::IHostAudioFileImporter*>(new SimImporter(log)); });
    addFactory(QStringLiteral("IHostAttributeList"), Tarvik::IHostAttributeList::iid,
               [log] { return static_cast<Tarvik::IHostAttributeList*>(new SimAttributeList(log)); });
    // Passed as a pointer, not a copy, so a text refused after construction still reaches the
    // paths made later.
    const QStringList* refused = &m_refusedPaths;
    addFactory(QStringLiteral("IHostSpeakerArrangement"), Tarvik::IHostSpeakerArrangement::iid,
               [log] { return static_cast<Tarvik::IHostSpeakerArrangement*>(new SimSpeakerArrangement(log)); });
    addFactory(QStringLiteral("IHostPath"), Tarvik::IHostPath::iid,
               [log, refused] { return static_cast<Tarvik::IHostPath*>(new SimPath(log, QString(), refused)); });
}

// Nodes edited since the last flush still carry the reference edit() took, so they are let go
// first. Releasing the context then frees the services, unless someone else still holds it.
SimHost::~SimHost()
{
    for (SimNode* node : m_edited)
        node->release();
    m_context->release();
}

Tarvik::FUnknown* SimHost::context() const
{
    // The cast settles which base address stands for the context as FUnknown. A query for FUnknown
    // has to return this same pointer, as callers compare the two for identity.
    return static_cast<Tarvik::IHostServices*>(m_context);
}

void SimHost::addService(const QString& name, const Tarvik::TUID& iid, Tarvik::FUnknown* service)
{
    SimObject::nameId(iid, name);
    // Taken before the row is stored, because the table later releases what it holds. The caller
    // keeps its own reference and must release it.
    if (service)
        service->addRef();
    m_context->add({name, iid, service, {}, false});
}

void SimHost::addFactory(const QString& name, const Tarvik::TUID& iid, std::function<Tarvik::FUnknown*()> make)
{
    SimObject::nameId(iid, name);
    m_context->add({name, iid, nullptr, std::move(make), false});
}

// An id without a row gets an empty, disabled one. That is how the project edit hook, which has no
// row of its own, can be switched off: the context's queryInterface looks for this row.
void SimHost::disable(const Tarvik::TUID& iid)
{
    if (Context::Service* service = m_context->find(iid))
        service->disabled = true;
    else
        m_context->add({SimObject::idName(iid), iid, nullptr, {}, true});
}

// Only clears the flag. An unknown id is ignored, and an empty row left by disable() then makes
// getService answer kResultFalse, no longer kNoInterface.
void SimHost::enable(const Tarvik::TUID& iid)
{
    if (Context::Service* service = m_context->find(iid))
        service->disabled = false;
}

Tarvik::tresult SimHost::runCommand(const QString& category, const QString& name)
{
    if (category != QLatin1String("File"))
        return Tarvik::kResultFalse;
    if (name == QLatin1String("New"))
        return m_projectManager->open(QStringLiteral("Untitled")) ? Tarvik::kResultOk : Tarvik::kResultFalse;
    if (name == QLatin1String("Save")) {
        SimProject* project = m_projectManager->active();
        if (!project)
            return Tarvik::kResultFalse;
        // The save path is used only for a project that has none, so saving again does not move a
        // project to a new place.
        const QString path = project->path().isEmpty() ? m_savePath : QString();
        return m_projectManager->store(project, path) ? Tarvik::kResultOk : Tarvik::kResultFalse;
    }
    return Tarvik::kResultFalse;
}

void SimHost::setApplicationName(const QString& name)
{
    m_context->applicationName = name;
}

void SimHost::edit(SimNode* node, std::int32_t code, std::int32_t message)
{
    if (!node)
        return;
    // Codes add up until the flush: kEventsChanged (1) followed by kColorChange (8) leaves 9
    // pending.
    node->setChangeCode(node->changeCode() | code);
    // A node is listed and referenced once however often it is edited, which matches the single
    // release in flush(). The message below is posted on every call.
    if (!m_edited.contains(node)) {
        node->addRef();
        m_edited.append(node);
    }
    m_updateHandler->post(node->unknown(), message);
}

// The result counts the update handler's messages only, not the calls to project hooks.
int SimHost::flush()
{
    const int delivered = m_updateHandler->flush();
    // The module reads the arrangement while the pending codes still show
    // what changed.
    const QVector<SimProject*> arranged = m_arranged;
    // Emptied before the hooks run, so an edit made inside a hook is kept for the next flush and
    // the loop works on an unchanging copy.
    m_arranged.clear();
    for (SimProject* project : arranged) {
        // The list holds no references, so the pointer is only compared with the open projects
        // before it is used.
        if (m_projectManager->projects().contains(project))
            m_projectManager->edited(project);
    }
    for (SimNode* node : m_edited) {
        // Comes last because dependents and hooks read the codes while being told.
        node->setChangeCode(0);
        node->release();
    }
    m_edited.clear();
    return delivered;
}

SimProject* SimHost::projectOf(SimNode* node) const
{
    // Searches depth first, so a track inside nested folders is found too. It is a std::function
    // because a plain lambda cannot call itself by name.
    std::function<bool(SimNode*)> holds = [&](SimNode* parent) {
        for (int i = 0; i < parent->childCount(); ++i) {
            SimNode* child = parent->childAt(i);
            if (child == node || holds(child))
                return true;
        }
        return false;
    };
    for (SimProject* project : m_projectManager->projects()) {
        // The arrangement itself is tested as well, since a top-level track's parent is the
        // arrangement and not one of its children.
        if (project->arrangement() == node || holds(project->arrangement()))
            return project;
    }
    return nullptr;
}

// A null node, or one outside every open project, marks nothing. Several edits in one project give
// one entry, hence one call of its hooks.
void SimHost::arranged(SimNode* node)
{
    SimProject* project = node ? projectOf(node) : nullptr;
    if (project && !m_arranged.contains(project))
        m_arranged.append(project);
}

SimTrack* SimHost::addTrack(SimNode* parent, const QByteArray& type, const QString& title)
{
    auto* track = new SimTrack(&m_log, type, title);
    // The new track's creation reference goes to the parent, so the returned pointer is for use
    // only and must not be released.
    parent->addChild(track);
    arranged(parent);
    return track;
}

void SimHost::removeTrack(SimNode* parent, SimNode* track)
{
    arranged(parent);
    // takeChild hands the parent's reference back, and this release drops it. A track that is not
    // a child of this parent is left alone.
    if (parent->takeChild(track))
        track->release();
}

void SimHost::moveTrack(SimNode* from, SimNode* track, SimNode* to)
{
    // The reference moves from one parent to the other, so the count needs no change. If the track
    // is not under from, it is not added anywhere.
    if (from->takeChild(track))
        to->addChild(track);
    arranged(to);
}

SimTrack* SimHost::copyTrack(SimNode* parent, SimTrack* track, const QString& title)
{
    SimTrack* made = track->copy(title);
    // With the original at index 0, the copy goes to index 1 and later tracks move down by one.
    parent->insertChild(parent->indexOf(track) + 1, made);
    arranged(parent);
    return made;
}

void SimHost::rename(SimTrack* track, const QString& title)
{
    track->setTitle(title);
    arranged(track);
    SimNode* name = track->mixerChannel() ? track->mixerChannel()->parameterNode("name") : nullptr;
    if (!name)
        return;
    name->setText(title);
    // Code 0 sets no change bit; the call still queues the edit message and holds the node until
    // the flush.
    edit(name, 0);
}

void SimHost::recolour(SimTrack* track, Tarvik::FUnknown* context, std::uint32_t color)
{
    track->setColorIn(context, color);
    edit(track, kColorChange);
    arranged(track);
}

void SimHost::setParameter(SimNode* parameter, double value)
{
    parameter->setRealValue(value);
    edit(parameter, 0);
}

void SimHost::deleteChannel(SimTrack* track)
{
    SimChannel* channel = track->takeChannel();
    if (!channel)
        return;
    // Sent directly and not queued, so dependents hear both messages while the channel still
    // exists. The release has to come after them.
    m_updateHandler->tell(channel->unknown(), kWillDestroyMessage);
    m_updateHandler->tell(channel->unknown(), kDestroyedMessage);
    channel->release();
    arranged(track);
}

SimChannel* SimHost::replaceChannel(SimTrack* track)
{
    // Goes first so that dependents of the old channel are told it is gone before the new one
    // exists. Without an old channel this step does nothing.
    deleteChannel(track);
    return track->renewChannel();
}

SimEvent* SimHost::addEvent(SimEvent* context, const QString& title, SimClip* clip, double start, double end)
{
    auto* event = new SimEvent(&m_log, "audioEvent", title);
    event->setTiming(start, end);
    event->setHostClip(clip);
    // Timing and clip are set first, so the event is complete when it joins the context.
    context->addChild(event);
    edit(context->track(), kEventsChanged);
    arranged(context->track());
    return event;
}

SimEvent* SimHost::copyEvent(SimEvent* context, SimEvent* event, const QString& title)
{
    SimEvent* made = event->copy(title);
    context->insertChild(context->indexOf(event) + 1, made);
    edit(context->track(), kEventsChanged);
    arranged(context->track());
    return made;
}

void SimHost::removeEvent(SimEvent* context, SimEvent* event)
{
    // An event from another context changes nothing: no release, no change code, no mark on the
    // project.
    if (!context->takeChild(event))
        return;
    event->release();
    edit(context->track(), kEventsChanged);
    arranged(context->track());
}

SimEvent* SimHost::addPart(SimEvent* context, const QString& title, double start, double end)
{
    auto* part = new SimEvent(&m_log, "part", title);
    part->setTiming(start, end);
    context->addChild(part);
    edit(context->track(), kEventsChanged);
    arranged(context->track());
    return part;
}

SimNote* SimHost::addNote(SimEvent* part, int channel, int pitch, int velocity, double start, double end,
                          std::int32_t flags)
{
    auto* note = new SimNote(&m_log, channel, pitch, velocity);
    note->setTiming(start, end);
    part->addChild(note);
    // Neither edit() nor arranged() is called here, so a caller who wants a message queued for the
    // part has to call edit() on it.
    part->setChangeFlags(flags);
    return note;
}

SimClip* SimHost::makeClip(const QString& title, const QString& path)
{
    auto* clip = new SimClip(&m_log, title);
    if (!path.isEmpty())
        clip->setPath(path);
    return clip;
}

// Each problem adds one line in a fixed order, so tests can compare the whole list. The count of
// video callbacks is not tied to one host, so another host alive at the same time would show up
// here too.
QStringList SimHost::checkClean() const
{
    QStringList problems;
    // One reference is the host's own; a count of 2 therefore reads "context held 1 times".
    if (m_context->referenceCount() != 1)
        problems << QStringLiteral("context held %1 times").arg(m_context->referenceCount() - 1);
    if (m_updateHandler->dependentCount() != 0)
        problems << QStringLiteral("%1 dependents registered").arg(m_updateHandler->dependentCount());
    if (m_updateHandler->queuedCount() != 0)
        problems << QStringLiteral("%1 messages queued").arg(m_updateHandler->queuedCount());
    if (m_projectManager->notificationCount() != 0)
        problems << QStringLiteral("%1 project notifications registered").arg(m_projectManager->notificationCount());
    if (m_projectManager->storageRegistrations() != 0)
        problems << QStringLiteral("%1 storage notifications registered").arg(m_projectManager->storageRegistrations());
    if (SimVideoPlayer::registrations() != 0)
        problems << QStringLiteral("%1 video callbacks registered").arg(SimVideoPlayer::registrations());
    if (m_transport->slaveCount() != 0)
        problems << QStringLiteral("%1 transport slaves registered").arg(m_transport->slaveCount());
    if (m_deviceManager->dependentCount() != 0)
        problems << QStringLiteral("%1 device dependents registered").arg(m_deviceManager->dependentCount());
    if (!m_projectManager->projects().isEmpty())
        problems << QStringLiteral("%1 projects open").arg(m_projectManager->projects().size());
    const int live = liveBeyondOwn();
    if (live != 0)
        problems << QStringLiteral("%1 objects live").arg(live);
    return problems;
}

int SimHost::liveBeyondOwn() const
{
    // The context, the edit hook and the objects the services brought.
    int own = 2 + m_transport->ownObjectCount() + m_objectTree->objectCount();
    QVector<Tarvik::FUnknown*> services;
    // Rows are reduced to distinct objects. The constructor adds 12 rows with objects, but the
    // transport fills two of them, so 11 are counted; factory rows have no object and add nothing.
    for (const Context::Service& s : m_context->services) {
        if (s.object && !services.contains(s.object))
            services.append(s.object);
    }
    own += services.size();
    return SimObject::liveCount() - own;
}

} // namespace SimHost
