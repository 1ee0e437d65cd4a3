// The simulated host's project side: the manager's steps as the module sees
// them, a stored project reopened through the loader, edits and their
// pending codes, and host nodes. Each case ends clean.
#include "framework/sdkbase/fobject.h"
#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostchildenumerator.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostpath.h"
#include "host/hostapi/ihostprojectdocument.h"
#include "host/hostapi/ihostprojectloader.h"
#include "host/hostapi/ihostprojectmanager.h"
#include "host/hostapi/iprojectedithook.h"
#include "host/hostapi/iprojectnotification.h"
#include "host/hostapi/iprojectstoragenotification.h"
#include "simhost/simhost.h"
#include "simhost/simnode.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simupdatehandler.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using namespace Tarvik;

namespace {

// A module-side object registered for project notifications, as the
// module's own objects are.
class Listener : public FObject,
                 public IProjectNotification,
                 public IProjectStorageNotification,
                 public IProjectEditHook
{
public:
    // The flag decides whether queryInterface admits to IProjectEditHook, so one class can play
    // both a listener that takes edits and one that does not.
    explicit Listener(bool answersEditHook) : m_answersEditHook(answersEditHook) {}

    // Answers the notification interfaces itself and leaves everything else to FObject. A
    // successful answer carries a reference the asker must release, as SimProjectManager::edited
    // does with the hook.
    tresult queryInterface(const TUID& iid, void** obj) override
    {
        void* found = nullptr;
        // The casts matter because the result travels as a void pointer: each interface base sits
        // at its own place in the object, and the asker casts back to exactly the interface it
        // named.
        if (iid == IProjectNotification::iid)
            found = static_cast<IProjectNotification*>(this);
        else if (iid == IProjectStorageNotification::iid)
            found = static_cast<IProjectStorageNotification*>(this);
        else if (iid == IProjectEditHook::iid && m_answersEditHook)
            found = static_cast<IProjectEditHook*>(this);
        if (!found)
            return FObject::queryInterface(iid, obj);
        addRef();
        *obj = found;
        return kResultOk;
    }
    // FObject and the interface bases each bring addRef and release; these overrides send them all
    // to FObject's one count, whichever base pointer is used.
    std::int32_t addRef() override { return FObject::addRef(); }
    std::int32_t release() override { return FObject::release(); }

    void projectActivated(IHostProjectDocument*) override {}
    void projectDeactivated(IHostProjectDocument*) override {}
    void projectOpened(IHostProjectDocument*) override {}
    // onClosed runs inside the manager's walk over its notifications, so a test can change the
    // registrations halfway through.
    void projectClosed(IHostProjectDocument*) override
    {
        if (onClosed)
            onClosed();
    }
    // kResultFalse is a refusal: requestClose then asks nobody further and leaves the project
    // open.
    tresult canCloseProject(IHostProjectDocument*, std::int32_t, std::int32_t) override
    {
        return refuseClose ? kResultFalse : kResultOk;
    }
    // onStored runs before the manager takes its snapshot, so attributes set there are still part
    // of what is stored.
    tresult projectStored(IHostProjectDocument* project) override
    {
        if (onStored)
            onStored(project);
        return kResultOk;
    }
    tresult projectEdited(IHostProjectDocument*, FUnknown*, std::int32_t) override { return kResultOk; }

    bool refuseClose = false;
    std::function<void()> onClosed;
    std::function<void(IHostProjectDocument*)> onStored;

private:
    bool m_answersEditHook;
};

// Returns the object's interface with a reference the caller must release, or null when the object
// is null or does not answer.
template <typename Interface>
Interface* ask(FUnknown* object)
{
    void* obj = nullptr;
    if (!object || object->queryInterface(Interface::iid, &obj) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(obj);
}

// Fetches a host service by its interface id. The context must answer IHostServices, as that
// pointer is used unchecked; the service itself comes back null if getService sets nothing. The
// services reference is dropped here, while the caller releases the result.
template <typename Interface>
Interface* service(SimHost::SimHost& host)
{
    auto* services = ask<IHostServices>(host.context());
    void* obj = nullptr;
    services->getService(Interface::iid, &obj);
    services->release();
    return static_cast<Interface*>(obj);
}

class SimProjectTest : public ::testing::Test
{
protected:
    // Runs while m_host still exists, so a test must have closed its projects, removed its
    // registrations and released its objects by the time its body ends.
    void TearDown() override { EXPECT_EQ(m_host.checkClean(), QStringList()); }

    SimHost::SimProjectManager* manager() { return m_host.projectManager(); }
    // Keeps just the calls going to the module. The manager calls a test makes itself, such as
    // activeProject, are logged too and would otherwise mix with the expected lines.
    QStringList toModuleSince(int mark) { return m_host.log().since(mark, QStringLiteral("module ")); }

    SimHost::SimHost m_host;
};

// The steps form one continuous story: p1, p2, the active project and refuseClose carry over from
// step to step, so they cannot be reordered or run alone.
TEST_F(SimProjectTest, ManagerStepsTellTheNotificationsInTheHostsOrder)
{
    // The log names come from the order of registration, n1 and then n2. The repeated registration
    // below is turned away before the counter moves, so it uses up no number.
    auto* n1 = new Listener(true);
    auto* n2 = new Listener(false);
    IHostProjectManager* projects = manager();
    ASSERT_EQ(projects->addProjectNotification(n1), kResultOk);
    ASSERT_EQ(projects->addProjectNotification(n2), kResultOk);
    EXPECT_EQ(projects->addProjectNotification(n1), kResultFalse) << "registered once";

    SimHost::SimProject* p1 = nullptr;
    SimHost::SimProject* p2 = nullptr;
    // One operation reaches n1 and then n2 before the next operation starts, so expected lists are
    // joined per operation and not per listener.
    const auto both = [](const QString& line) {
        return QStringList{"module n1 IProjectNotification." + line, "module n2 IProjectNotification." + line};
    };
    // The expected active project is a function because p1 and p2 are still null when the table is
    // built; it is called after the step has run.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        QStringList told;
        std::function<SimHost::SimProject*()> active;
    };
    const std::vector<Step> steps = {
        {"open the first", [&] { p1 = manager()->open("p1"); },
         both("projectOpened p1") + both("projectActivated p1"), [&] { return p1; }},
        {"open a second", [&] { p2 = manager()->open("p2"); },
         both("projectOpened p2") + both("projectDeactivated p1") + both("projectActivated p2"), [&] { return p2; }},
        {"activate the first", [&] { manager()->activate(p1); },
         both("projectDeactivated p2") + both("projectActivated p1"), [&] { return p1; }},
        {"deactivate", [&] { manager()->deactivate(); }, both("projectDeactivated p1"), [] { return nullptr; }},
        {"edited asks each object for its edit hook", [&] { manager()->edited(p2); },
         {"module n1 FUnknown.queryInterface IProjectEditHook", "module n1 IProjectEditHook.projectEdited p2",
          "module n2 FUnknown.queryInterface IProjectEditHook"},
         [] { return nullptr; }},
        {"a refusal stops the close",
         [&] {
             // n1 is asked first and refuses, so n2 never hears the question and p2 stays open for
             // the next step.
             n1->refuseClose = true;
             EXPECT_FALSE(manager()->requestClose(p2));
         },
         {"module n1 IProjectNotification.canCloseProject p2"}, [] { return nullptr; }},
        {"an inactive project closes without deactivation",
         [&] {
             // Nothing has been active since the deactivate step, so closing p2 logs no
             // projectDeactivated.
             n1->refuseClose = false;
             EXPECT_TRUE(manager()->requestClose(p2));
         },
         both("canCloseProject p2") + both("projectClosed p2"), [] { return nullptr; }},
        {"the active project is deactivated first; one removed meanwhile is skipped",
         [&] {
             // With nothing active, p1 is activated without a deactivation before it. Closing it
             // then deactivates it for both listeners, and n1 removes n2 during projectClosed, so
             // n2 gets no such line although it was registered when the walk began.
             manager()->activate(p1);
             n1->onClosed = [&] { projects->removeProjectNotification(n2); };
             manager()->close(p1);
         },
         both("projectActivated p1") + both("projectDeactivated p1") +
             QStringList{"module n1 IProjectNotification.projectClosed p1"},
         [] { return nullptr; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The mark is taken right before the step, which leaves out earlier lines, among them
        // those of the previous step's own checks.
        const int mark = m_host.log().mark();
        step.act();
        EXPECT_EQ(toModuleSince(mark), step.told);
        SimHost::SimProject* active = step.active();
        EXPECT_EQ(projects->activeProject(), active ? active->document() : nullptr);
    }
    EXPECT_EQ(projects->projectCount(), 0);
    // The callback of the last step has already taken n2 off the list, so a second removal finds
    // nothing.
    EXPECT_EQ(projects->removeProjectNotification(n2), kResultFalse) << "already removed";
    EXPECT_EQ(projects->removeProjectNotification(n1), kResultOk);
    // The manager keeps bare pointers, so these are the references from creation and may go only
    // after both listeners are off its list.
    n1->release();
    n2->release();
}

// Two sections take different ways into the store: one is set beforehand, the other during the
// storage callback. Both must come back in a new project object after the first one is closed.
TEST_F(SimProjectTest, AStoredProjectReopensWithItsSectionsThroughTheLoader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("song.prj");
    const char* const kSection = "ZuMox3HostProjectAttributesName_SimHost";

    SimHost::SimProject* song = manager()->open("Song");
    // Without a path argument and with an empty project path there is no target, so store gives up
    // before telling anyone.
    EXPECT_FALSE(manager()->store(song)) << "no path yet";
    auto* storage = new Listener(false);
    ASSERT_EQ(song->addStorageNotification(storage), kResultOk);
    // The module writes its section when told of the store; the kept
    // sections must include it.
    storage->onStored = [&](IHostProjectDocument* project) {
        // The document pointer is cast down to the simulated project to reach its unknown(); ask
        // then adds a reference, released at the end of the callback.
        auto* main = ask<IHostObject>(static_cast<SimHost::SimProject*>(project)->unknown());
        auto* section = service<IHostAttributeList>(m_host);
        // The variant is used twice: first it carries 42 into the list under ProjectSession, then
        // it carries the list itself into the project under kSection.
        FVariant value;
        value.setInt(42);
        section->set("ProjectSession", value);
        value.setObject(section);
        EXPECT_EQ(main->setAttribute(kSection, value, 1), kResultOk);
        // The variant is emptied while the list is still held through section, so it does not
        // outlive the test's use of that object.
        value.empty();
        section->release();
        main->release();
    };
    FVariant plain;
    plain.setInt(7);
    song->setAttribute("plain", plain, 1);

    const int mark = m_host.log().mark();
    // The path given here also becomes the project's own path, which the earlier attempt lacked.
    ASSERT_TRUE(manager()->store(song, file));
    EXPECT_EQ(toModuleSince(mark), QStringList{"module s1 IProjectStorageNotification.projectStored Song"});
    EXPECT_TRUE(QFileInfo(file).exists());
    // Storing only creates an empty file. The attributes are kept in the manager's memory under
    // the path, so reopening works only with this same manager.
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_TRUE(song->isSaved());
    // The registration goes first because the project does not hold the listener; releasing it
    // earlier would leave a dangling pointer in the list.
    song->removeStorageNotification(storage);
    storage->release();
    // Closing releases the project but not its snapshot. With no open project at this path, the
    // loader has to build a new one and not just activate the old.
    manager()->close(song);

    auto* loader = ask<IHostProjectLoader>(m_host.context());
    ASSERT_NE(loader, nullptr);
    struct Case
    {
        const char* what;
        QString path; // empty: no path object
        tresult result;
    };
    const Case cases[] = {
        {"no path", QString(), kInvalidArgument},
        {"nothing stored and no file", dir.filePath("other.prj"), kResultFalse},
        {"the stored project", file, kResultOk},
    };
    // Only the last case opens a project, so the expected count goes 0, 0, 1. A successful case
    // placed earlier would break the count of those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IHostPath* path = nullptr;
        if (!c.path.isEmpty()) {
            path = service<IHostPath>(m_host);
            // QString's UTF-16 units have the width of char16_t, so the buffer is passed without
            // conversion; it belongs to c.path, which outlives the call.
            ASSERT_EQ(path->setPath(reinterpret_cast<const char16_t*>(c.path.utf16()), 0), kResultOk);
        }
        EXPECT_EQ(loader->openProject(path, nullptr), c.result);
        EXPECT_EQ(manager()->projects().size(), c.result == kResultOk ? 1 : 0);
        if (path)
            path->release();
    }
    loader->release();

    // Opening also activates, so the active project is the one the loader just made.
    SimHost::SimProject* reopened = manager()->active();
    ASSERT_NE(reopened, nullptr);
    // The title comes from the file name song.prj without its suffix, not from the name "Song" the
    // project had when stored.
    EXPECT_EQ(reopened->title(), "song");
    EXPECT_EQ(reopened->path(), file);
    EXPECT_TRUE(reopened->isSaved());
    FVariant read;
    ASSERT_EQ(reopened->getAttribute("plain", read), kResultOk);
    EXPECT_EQ(read.intValue(), 7);
    ASSERT_EQ(reopened->getAttribute(kSection, read), kResultOk);
    // The list gets a reference of its own here, apart from what the variant has, so both are let
    // go before the project closes.
    auto* section = ask<IHostAttributeList>(read.object());
    ASSERT_NE(section, nullptr);
    FVariant session;
    ASSERT_EQ(section->get("ProjectSession", session), kResultOk);
    EXPECT_EQ(session.intValue(), 42);
    section->release();
    read.empty();
    manager()->close(reopened);
}

// A module-side dependent that reads the pending code when told.
class CodeReader : public FObject
{
public:
    // Reads the code at the moment of delivery, which shows whether it is still pending then. The
    // -1 marks a changed object that does not answer IHostObject.
    void notifyChange(FUnknown* changed, std::int32_t message) override
    {
        auto* main = ask<IHostObject>(changed);
        seen.push_back({message, main ? main->pendingChange() : -1});
        if (main)
            main->release();
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
};

TEST_F(SimProjectTest, AnEditKeepsItsCodePendingUntilFlushDeliversItAndClearsIt)
{
    // The node stands alone, outside any project: edits and dependents need only the node and the
    // update handler.
    auto* track = new SimHost::SimNode(&m_host.log(), "audio", "Track 1");
    auto* reader = new CodeReader;
    m_host.updateHandler()->registerDependent(track->unknown(), reader);

    m_host.edit(track, 4);
    m_host.edit(track, 8);
    EXPECT_TRUE(reader->seen.empty());
    EXPECT_EQ(track->pendingChange(), 12) << "codes add up until the flush";

    // Two edits give two deliveries, and both read the combined 12. Clearing the code after the
    // first delivery would make the second read 0.
    EXPECT_EQ(m_host.flush(), 2);
    const std::vector<std::pair<std::int32_t, std::int32_t>> told = {{SimHost::SimHost::kEditMessage, 12},
                                                                     {SimHost::SimHost::kEditMessage, 12}};
    EXPECT_EQ(reader->seen, told);
    EXPECT_EQ(track->pendingChange(), 0);

    // The dependent is unregistered while both objects still exist, before their references are
    // dropped.
    m_host.updateHandler()->unregisterDependent(track->unknown(), reader);
    reader->release();
    track->release();
}

// Covers the reference rules of a node first, then its type, name, choice and parameter answers,
// including the refused ones.
TEST_F(SimProjectTest, NodesHandMembersWithAReferenceAndChildrenWithout)
{
    SimHost::SimLog* log = &m_host.log();
    auto* folder = new SimHost::SimNode(log, "folder", "Folder");
    // addChild takes over the reference from creation and adds none, so the children's counts stay
    // at 1 and releasing the folder at the end is enough for the whole tree.
    SimHost::SimNode* audio = folder->addChild(new SimHost::SimNode(log, "audio", "A"));
    SimHost::SimNode* midi = folder->addChild(new SimHost::SimNode(log, "midi", "B"));
    auto* volume = new SimHost::SimNode(log, "Value", "volume");
    folder->addMember("volume", volume);

    SimHost::SimNode* held = folder->member("volume");
    EXPECT_EQ(held, volume);
    // One reference is the folder's and one came with member(); the release below gives the second
    // back.
    EXPECT_EQ(volume->referenceCount(), 2);
    held->release();
    EXPECT_EQ(folder->member("absent"), nullptr);
    EXPECT_EQ(folder->childAt(1), midi);
    EXPECT_EQ(folder->childAt(2), nullptr);
    EXPECT_EQ(midi->referenceCount(), 1);

    IHostChildEnumerator* children = folder->children();
    std::vector<FUnknown*> walked;
    // atEnd answers kResultFalse while children remain, so the loop runs on that value and not on
    // kResultOk.
    while (children->atEnd() == kResultFalse) {
        FUnknown* child = nullptr;
        ASSERT_EQ(children->next(&child), kResultOk);
        walked.push_back(child);
    }
    // Starting from a non-null pointer proves that next() writes null at the end and does not
    // merely leave the output alone.
    FUnknown* past = audio->unknown();
    EXPECT_EQ(children->next(&past), kResultFalse);
    EXPECT_EQ(past, nullptr);
    children->release();
    EXPECT_EQ(walked, (std::vector<FUnknown*>{audio->unknown(), midi->unknown()}));
    EXPECT_EQ(audio->referenceCount(), 1) << "children carry no reference";

    struct TypeCase
    {
        const char* type;
        tresult result;
    };
    const TypeCase types[] = {{"folder", kResultOk}, {"audio", kResultFalse}, {"", kResultFalse}, {nullptr, kResultFalse}};
    for (const TypeCase& c : types)
        EXPECT_EQ(folder->isType(c.type), c.result) << (c.type ? c.type : "null");

    EXPECT_EQ(folder->setName(nullptr, u"Drums", 0), kResultOk);
    EXPECT_EQ(std::u16string(folder->name()), u"Drums");
    // A null name is rejected without touching the stored one, as the repeated check shows.
    EXPECT_EQ(folder->setName(nullptr, nullptr, 0), kInvalidArgument);
    EXPECT_EQ(std::u16string(folder->name()), u"Drums");

    // Two choices allow the indexes 0 and 1, so 2 is refused and the selection stays at 0.
    folder->setChoices({"Off", "Reverb"});
    EXPECT_FALSE(folder->setChoice(2));
    EXPECT_EQ(folder->choice(), 0);
    double gain = 0.0;
    EXPECT_FALSE(folder->parameter("gain", gain));
    folder->release();
}

// Calls checkClean while things are deliberately left open, then undoes them so that the same
// check passes in TearDown.
TEST_F(SimProjectTest, CheckCleanNamesRegistrationsAndOpenProjects)
{
    // One listener serves for both kinds of registration, so it shows up in two counts but is a
    // single live object.
    auto* listener = new Listener(false);
    manager()->addProjectNotification(listener);
    SimHost::SimProject* project = manager()->open("p1");
    project->addStorageNotification(listener);

    // The listener, and the project with the objects it brings (its
    // arrangement node and media pool).
    EXPECT_EQ(m_host.checkClean(), (QStringList{"1 project notifications registered",
                                                "1 storage notifications registered", "1 projects open",
                                                "5 objects live"}));

    // This must come before the close, which gives up the manager's reference and may leave
    // project dangling.
    project->removeStorageNotification(listener);
    manager()->close(project);
    manager()->removeProjectNotification(listener);
    listener->release();
}

} // namespace
