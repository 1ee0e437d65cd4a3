// The host-independent adapter bases: listener and media lists, the media
// project an adapter holds, and the menu entries that open views.
#include "host/access/zuhostaccess.h"
#include "host/media/zuhostmediapool.h"
#include "host/access/zuhostmediaprojectadapter.h"
#include "host/component/zuhostmenuclient.h"
#include "host/component/zuhostmenuitem.h"
#include "media/zumediaproject.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <vector>

namespace {

// The bases only store and compare these pointers, never call through them,
// so distinct addresses stand in for the host-specific objects.
template <typename T>
T* standIn(int& slot)
{
    return reinterpret_cast<T*>(&slot);
}

class TestHostAccess : public ZuHostAccess
{
public:
    TestHostAccess() : ZuHostAccess(QStringLiteral("TestHostAccess"), nullptr) {}
    IZuHostProject* activeProject() override { return nullptr; }
    ZuHostMediaProjectAdapter* createMediaProjectAdapter() override { return nullptr; }
    ZuHostProjectAdapter* createProjectAdapter() override { return nullptr; }
    bool openProject(const QString&, const QString&) override { return false; }
};

class TestMediaPool : public ZuHostMediaPool
{
public:
    TestMediaPool() : ZuHostMediaPool(nullptr) {}
    IZuHostAudioClip* createClip(const QString&, std::int64_t) override { return nullptr; }
    IZuHostAudioClip* createClip(const QString&) override { return nullptr; }
    void adoptClip(IZuHostAudioClip*) override {}
};

// Records each clearTrackAdapters call: the next project and whether the
// current one was still held at that moment.
class TestMediaProjectAdapter : public ZuHostMediaProjectAdapter
{
public:
    struct Clear
    {
        ZuMediaProject* next;
        ZuMediaProject* currentAtCall;
        int currentCountAtCall;
    };

    TestMediaProjectAdapter() : ZuHostMediaProjectAdapter(QStringLiteral("TestAdapter"), nullptr, nullptr) {}
    void refreshFromHost() override {}
    void clearTrackAdapters(ZuMediaProject* next) override
    {
        clears.push_back({next, project(), project() ? project()->referenceCount() : 0});
    }
    void collectMediaFiles(int) override {}

    std::vector<Clear> clears;
};

TEST(HostAdapterLists, ListenersAndMediaAreKeptOnceAndNeverNull)
{
    int a = 0;
    int b = 0;
    TestHostAccess* access = new TestHostAccess;
    auto* listenerA = standIn<IZuHostProjectListener>(a);
    auto* listenerB = standIn<IZuHostProjectListener>(b);

    TestMediaPool* pool = new TestMediaPool;
    auto* mediaA = standIn<IZuHostMedia>(a);
    auto* mediaB = standIn<IZuHostMedia>(b);
    EXPECT_EQ(pool->name(), QStringLiteral("ZuHostMediaPool"));

    struct Step
    {
        const char* what;
        std::function<int()> act; // answers the operation's count, or 0
        QList<IZuHostProjectListener*> listeners;
        QList<IZuHostMedia*> media;
        int answer;
    };
    const std::vector<Step> steps = {
        {"add A", [&] { access->addProjectListener(listenerA); pool->addMediaPoolListener(mediaA); return 0; },
         {listenerA}, {mediaA}, 0},
        {"add A again", [&] { access->addProjectListener(listenerA); pool->addMediaPoolListener(mediaA); return 0; },
         {listenerA}, {mediaA}, 0},
        {"add null", [&] { access->addProjectListener(nullptr); pool->addMediaPoolListener(nullptr); return 0; },
         {listenerA}, {mediaA}, 0},
        {"add B", [&] { access->addProjectListener(listenerB); pool->addMediaPoolListener(mediaB); return 0; },
         {listenerA, listenerB}, {mediaA, mediaB}, 0},
        {"remove A", [&] { access->removeProjectListener(listenerA); return pool->removeMediaPoolListener(mediaA); },
         {listenerB}, {mediaB}, 1},
        {"remove A again", [&] { access->removeProjectListener(listenerA); return pool->removeMediaPoolListener(mediaA); },
         {listenerB}, {mediaB}, 0},
        {"remove null", [&] { access->removeProjectListener(nullptr); return pool->removeMediaPoolListener(nullptr); },
         {listenerB}, {mediaB}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.act(), step.answer);
        EXPECT_EQ(access->projectListeners(), step.listeners);
        EXPECT_EQ(pool->mediaPoolListeners(), step.media);
    }

    // What the base leaves to the host: no devices; connecting does nothing.
    EXPECT_TRUE(access->hostDevices().isEmpty());
    access->connectHost(nullptr);
    access->disconnectHost();
    // Dropping the lists touches no member (the stand-ins are not objects).
    access->release();
    pool->release();
}

TEST(HostMediaProjectAdapter, StartsWithItsOwnProjectEnabledAndReleasesItAtTheEnd)
{
    auto* adapter = new TestMediaProjectAdapter;
    QPointer<ZuMediaProject> own = adapter->project();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ownerObject(), static_cast<ZuObject*>(adapter));
    EXPECT_EQ(own->referenceCount(), 1);
    EXPECT_TRUE(adapter->isEnabled());
    EXPECT_EQ(adapter->validator(), nullptr);
    adapter->setEnabled(false);
    EXPECT_FALSE(adapter->isEnabled());
    adapter->release();
    EXPECT_TRUE(own.isNull());
}

TEST(HostMediaProjectAdapter, SetProjectLetsTheAdapterGoBeforeTheOldProjectDoes)
{
    auto* adapter = new TestMediaProjectAdapter;
    QPointer<ZuMediaProject> own = adapter->project();
    ZuMediaProject* ownAddress = own.data();
    auto* other = new ZuMediaProject;

    // The current project again: nothing called, count unchanged.
    adapter->setProject(own);
    EXPECT_TRUE(adapter->clears.empty());
    EXPECT_EQ(own->referenceCount(), 1);

    // Another project: the derived step sees the new one while the old one
    // is still held, then the old one goes and the new one is retained.
    adapter->setProject(other);
    ASSERT_EQ(adapter->clears.size(), 1u);
    EXPECT_EQ(adapter->clears[0].next, other);
    EXPECT_EQ(adapter->clears[0].currentAtCall, ownAddress);
    EXPECT_EQ(adapter->clears[0].currentCountAtCall, 1);
    EXPECT_TRUE(own.isNull());
    EXPECT_EQ(adapter->project(), other);
    EXPECT_EQ(other->referenceCount(), 2);

    // A project deleted elsewhere: the guard answers null, nothing to release.
    adapter->setProject(nullptr);
    ASSERT_EQ(adapter->clears.size(), 2u);
    EXPECT_EQ(adapter->clears[1].next, nullptr);
    EXPECT_EQ(other->referenceCount(), 1);
    EXPECT_EQ(adapter->project(), nullptr);

    // Null again is the current project: nothing happens.
    adapter->setProject(nullptr);
    EXPECT_EQ(adapter->clears.size(), 2u);

    adapter->setProject(other);
    EXPECT_EQ(other->referenceCount(), 2);
    other->release();
    // Destruction releases the project it still holds.
    QPointer<ZuMediaProject> held = other;
    adapter->release();
    EXPECT_TRUE(held.isNull());
}

TEST(HostMenuClient, AnswersByViewNameOnlyForNonEmptyNames)
{
    ZuHostMenuClient client;
    client.addMenuItem(new ZuHostMenuItem(0, "Unnamed", "", "", "", ""));
    client.addMenuItem(new ZuHostMenuItem(1, "View", "a", "b", "c", "SomeView"));
    auto* flagged = new ZuHostMenuItem(2, "Flagged", "a", "b", "c", "FlaggedView");
    flagged->setFlag(true);
    client.addMenuItem(flagged);

    struct Case
    {
        const char* name;
        bool has;
        bool flag;
    };
    const Case cases[] = {
        {"SomeView", true, false},
        {"FlaggedView", true, true},
        {"", false, false},
        {"someview", false, false},
        {"SomeView ", false, false},
        {"Other", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.hasMenuItem(c.name), c.has);
        EXPECT_EQ(client.menuItemFlag(c.name), c.flag);
    }
}

TEST(HostMenuItem, KeepsItsConstructionTextsWithAnEmptyCommandAndAClearFlag)
{
    ZuHostMenuItem item(7, "Title", "one", "two", "three", "View");
    EXPECT_EQ(item.tag(), 7);
    EXPECT_EQ(item.title(), "Title");
    EXPECT_EQ(item.viewName(), "View");
    EXPECT_EQ(item.command(), "");
    EXPECT_FALSE(item.flag());
    EXPECT_EQ(item.index(), -1);
    item.setCommand("Run");
    EXPECT_EQ(item.command(), "Run");
}

} // namespace
