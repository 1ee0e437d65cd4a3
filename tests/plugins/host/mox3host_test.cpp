// Hosted Mox modules through loader, provider and node; the host context,
// its messages and attribute lists; the proxies between a plug-in's halves.
#include "moxhostedplugin.h"
#include "moxtestlog.h"
#include "moxtestmodule.h"
#include "plugins/host/ihostapplication.h"
#include "plugins/host/iplugfactory.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/host/zumox3hostattributelist.h"
#include "plugins/host/zumox3hostmessage.h"
#include "plugins/host/zumox3pluginproxy.h"
#include "plugins/host/zumox3plugloader.h"
#include "plugins/host/zumox3plugprovider.h"

#include <gtest/gtest.h>

#include <QFile>

#include <dlfcn.h>

using orvanta::test::ChildEnd;
using orvanta::test::MoxHostedPlugin;
using orvanta::test::MoxTestLog;
using orvanta::test::MoxTestModule;

namespace {

// Whether the module file is mapped in this process.
bool isMapped(const QString& variant)
{
    // RTLD_NOLOAD gives a handle only if the module is already resident and never maps it. The
    // handle still counts as a reference, so it has to be closed again; otherwise this query would
    // itself keep the module mapped and the later checks for unloading would fail.
    void* handle = ::dlopen(QFile::encodeName(MoxTestModule::path(variant)).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

int countOf(const QStringList& lines, const QString& line)
{
    return static_cast<int>(lines.count(line));
}

} // namespace

// Each row gives the stage a module variant reaches: loaded, factory obtained, set up. The log
// lines show how far the calls went, and the forbidden lines show that nothing past a refusal was
// tried. For example, "sethostfalse" loads and has a factory, but since its setHost is refused no
// component may be created.
TEST(Mox3Hosting, EachModuleVariantThroughLoaderProviderAndNode)
{
    struct Case
    {
        const char* variant;
        bool loads;
        bool hasFactory;
        bool setsUp;
        QStringList logged;    // while up
        QStringList notLogged; // ever
    };
    // Each port logs the hello that the other half sent, so finding both lines shows that messages
    // pass through the proxies in both directions.
    const QString hello1 = QStringLiteral("controllerport.notify componentport.hello 1");
    const QString hello2 = QStringLiteral("componentport.notify controllerport.hello 1");
    const Case cases[] = {
        {"gain", true, true, true,
         {"factory.setHost Orvanta", "component.initialize Orvanta", "controller.initialize Orvanta", hello1, hello2},
         {}},
        {"noinitdll", true, true, true, {"component.initialize Orvanta"}, {"module.InitDll"}},
        {"initdllfalse", false, false, false, {"module.InitDll"}, {"module.GetPluginFactory"}},
        {"nofactory", true, false, false, {"module.GetPluginFactory"}, {"factory.classCount"}},
        {"noclass", true, true, false, {"factory.classCount"}, {"factory.setHost Orvanta"}},
        {"sethostfalse", true, true, false, {"factory.setHost Orvanta"}, {"component.created"}},
        {"sethostfails", true, true, true, {"factory.setHost Orvanta", "component.initialize Orvanta"}, {}},
        {"owncontroller", true, true, true, {"component.initialize Orvanta"},
         {"controller.created", "componentport.connect"}},
        {"nocontroller", true, true, false, {"component.controllerClassId"}, {"controller.created"}},
    };
    // Twice each: a load and unload loop leaks nothing (the sanitizer
    // build checks) and leaves the module as it found it.
    constexpr int kRounds = 2;
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.variant) + " round " + std::to_string(round));
            // The log is declared outside the inner block so that it outlives the plug-in and the
            // lines written during teardown can still be read.
            MoxTestLog log;
            {
                MoxHostedPlugin plugin{QLatin1String(c.variant)};
                EXPECT_EQ(plugin.loaded(), c.loads);
                EXPECT_EQ(plugin.hasFactory(), c.hasFactory);
                EXPECT_EQ(plugin.setUp(), c.setsUp);
                EXPECT_EQ(plugin.node() != nullptr, c.setsUp);
                // Mapping follows loads, not hasFactory: "nofactory" stays mapped while the
                // plug-in lives, whereas "initdllfalse" must be unmapped again by now although its
                // InitDll did run.
                EXPECT_EQ(isMapped(QLatin1String(c.variant)), c.loads);
                for (const QString& line : c.logged)
                    EXPECT_TRUE(log.contains(line)) << line.toStdString();
            }
            // Taken after the inner block has ended, so this copy holds the teardown as well.
            const QStringList lines = log.lines();
            for (const QString& line : c.notLogged)
                EXPECT_FALSE(log.contains(line)) << line.toStdString();
            EXPECT_FALSE(isMapped(QLatin1String(c.variant)));
            if (!c.hasFactory)
                continue;
            // The factory's every reference came back before the module went.
            const int deleted = lines.indexOf(QStringLiteral("factory.deleted"));
            const int exited = lines.indexOf(QStringLiteral("module.ExitDll"));
            // indexOf answers -1 for a line that is missing. Without this check a factory that was
            // never deleted would sit at -1 and pass the comparison below. A missing ExitDll needs
            // no check of its own, as a deletion at 0 or later is not less than -1.
            EXPECT_GE(deleted, 0);
            EXPECT_LT(deleted, exited);
            // Variants that fail their setup are left out, since some of them never create a
            // component that could be terminated or deleted.
            if (c.setsUp) {
                EXPECT_EQ(countOf(lines, QStringLiteral("component.terminate")), 1);
                EXPECT_EQ(countOf(lines, QStringLiteral("component.deleted")), 1);
            }
        }
    }
}

// When one object is both component and controller, terminating it through both roles would end it
// twice. The log must show the component's terminate once, none for a controller, and no
// disconnect, as no ports were connected between two halves.
TEST(Mox3Hosting, OwnControllerIsTerminatedOnceWithoutProxies)
{
    MoxTestLog log;
    {
        MoxHostedPlugin plugin(QStringLiteral("owncontroller"));
        ASSERT_TRUE(plugin.node());
    }
    const QStringList lines = log.lines();
    EXPECT_EQ(countOf(lines, QStringLiteral("component.terminate")), 1);
    EXPECT_EQ(countOf(lines, QStringLiteral("controller.terminate")), 0);
    EXPECT_EQ(countOf(lines, QStringLiteral("componentport.disconnect")), 0);
}

// The order matters for the plug-in: its halves stop talking before either is terminated, both are
// deleted after that, and the factory and the module go last, because the code of the objects
// lives in the module.
TEST(Mox3Hosting, TearDownDisconnectsThenTerminatesBothHalves)
{
    MoxTestLog log;
    {
        MoxHostedPlugin plugin(QStringLiteral("gain"));
        ASSERT_TRUE(plugin.node());
    }
    const QStringList lines = log.lines();
    const QStringList order = {"componentport.disconnect", "controllerport.disconnect", "component.terminate",
                               "controller.terminate", "controller.deleted", "component.deleted",
                               "factory.deleted", "module.ExitDll"};
    int previous = -1;
    for (const QString& line : order) {
        // The search starts behind the previous match, so the lines must appear in this order,
        // though others may stand between them. A missing line gives -1 and fails its own check;
        // the maximum then keeps the old position, so that the remaining lines are still looked
        // for from there. With previous at 5, for example, a miss leaves it at 5.
        const int at = lines.indexOf(line, previous + 1);
        EXPECT_GT(at, previous) << line.toStdString();
        previous = std::max(previous, at);
    }
}

// The loader keeps no factory of its own to hand out again: each call of factory() goes to the
// module, as the two logged GetPluginFactory calls show. Before load() it answers null, and a
// second load() succeeds without harm.
TEST(Mox3Loader, FactoryAsksTheModuleEveryTime)
{
    MoxTestLog log;
    ZuMox3PlugLoader* loader = new ZuMox3PlugLoader(MoxTestModule::path(QStringLiteral("gain")));
    EXPECT_EQ(loader->factory(), nullptr);
    ASSERT_TRUE(loader->load());
    EXPECT_TRUE(loader->load());
    Tarvik::IPlugFactory* first = loader->factory();
    Tarvik::IPlugFactory* second = loader->factory();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(countOf(log.lines(), QStringLiteral("module.GetPluginFactory")), 2);
    EXPECT_EQ(loader->architecture(), 0);
    // Both calls handed out a reference, even though the pointers are equal, so two releases are
    // due. They come before the loader's release, which unmaps the code that the factory runs on.
    first->release();
    second->release();
    loader->release();
    EXPECT_TRUE(log.contains(QStringLiteral("factory.deleted")));
    EXPECT_TRUE(log.contains(QStringLiteral("module.ExitDll")));
}

// A path without a module must leave the loader unloaded but usable: it still answers factory()
// with null and can be released.
TEST(Mox3Loader, MissingModuleLoadsNothing)
{
    ZuMox3PlugLoader* loader = new ZuMox3PlugLoader(MoxTestModule::path(QStringLiteral("absent")));
    EXPECT_FALSE(loader->load());
    EXPECT_FALSE(loader->isLoaded());
    EXPECT_EQ(loader->factory(), nullptr);
    loader->release();
}

// The faults are provoked in a child process, because a module that crashes or hangs inside
// createInstance takes its caller with it, and here that would be the test program.
TEST(Mox3Loader, ModuleFaultsTakeTheCallerDown)
{
    struct Case
    {
        const char* variant;
        ChildEnd end;
    };
    for (const Case& c : {Case{"crashincreate", ChildEnd::Died}, Case{"hangincreate", ChildEnd::Hung}}) {
        SCOPED_TRACE(c.variant);
        MoxTestLog log;
        // Tells that the module's createInstance was reached. It is passed for the hanging
        // variant, so that the hang is tied to that call; the crashing variant passes an empty
        // function, as its death needs no such condition.
        const auto entered = [&] { return log.contains(QStringLiteral("factory.createInstance")); };
        const ChildEnd end = orvanta::test::runInChild([&] { MoxHostedPlugin plugin{QLatin1String(c.variant)}; },
                                                       c.end == ChildEnd::Hung ? entered : std::function<bool()>());
        EXPECT_EQ(end, c.end);
    }
}

// A provider without a factory fails its setup but still answers its queries with null and a
// default version, and its release gives null. The second half then sets up a real module while no
// host application exists.
TEST(Mox3Provider, WithoutFactoryOrHostApplication)
{
    auto* provider = new ZuMox3PlugProvider(nullptr, nullptr);
    EXPECT_FALSE(provider->setup());
    EXPECT_EQ(provider->component(), nullptr);
    EXPECT_EQ(provider->classVersion(), ZuPluginVersion());
    EXPECT_EQ(provider->release(), nullptr);

    // Without a host application the plug-in is told no host.
    ASSERT_EQ(ZuMox3HostApplication::instance(), nullptr);
    MoxTestLog log;
    MoxTestModule module(QStringLiteral("gain"));
    provider = new ZuMox3PlugProvider(nullptr, module.factory());
    EXPECT_TRUE(provider->setup());
    EXPECT_TRUE(log.contains(QStringLiteral("factory.setHost none")));
    EXPECT_TRUE(log.contains(QStringLiteral("component.initialize none")));
    provider->release();
    // The module object is still in scope, so this line can only have been logged by the time the
    // provider was released: the provider gives back the last reference to the factory it was
    // handed.
    EXPECT_TRUE(log.contains(QStringLiteral("factory.deleted")));
}

TEST(Mox3HostApplication, NameAndInstances)
{
    auto* host = new ZuMox3HostApplication(nullptr);
    ASSERT_EQ(ZuMox3HostApplication::instance(), host);
    EXPECT_EQ(host->hostName(), QStringLiteral("Orvanta"));
    Tarvik::Mox::IHostApplication* context = host->hostApplication();

    char16_t name[Tarvik::Mox::IHostApplication::kNameSize];
    // The filler shows how far name() writes. "Orvanta" takes indexes 0 to 6 and its terminator
    // index 7, so index 8 must still hold the filler.
    std::fill(std::begin(name), std::end(name), u'#');
    EXPECT_EQ(context->name(name), Tarvik::kResultOk);
    EXPECT_EQ(std::u16string(name), u"Orvanta");
    EXPECT_EQ(name[8], u'#');

    struct Case
    {
        const char* name;
        Tarvik::TUID classId;
        Tarvik::TUID interfaceId;
        bool made;
    };
    // An object is made when class and interface id are the same and name a message or an
    // attribute list. A known class asked for under another interface, or a class the host does
    // not make, is refused.
    const Case cases[] = {
        {"message", Tarvik::Mox::IMessage::iid, Tarvik::Mox::IMessage::iid, true},
        {"attribute list", Tarvik::Mox::IAttributeList::iid, Tarvik::Mox::IAttributeList::iid, true},
        {"mixed ids", Tarvik::Mox::IMessage::iid, Tarvik::Mox::IAttributeList::iid, false},
        {"other class", Tarvik::Mox::IConnectionPoint::iid, Tarvik::Mox::IConnectionPoint::iid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null pointer so that a refusal has to write null itself; with a null
        // start an untouched result would look the same.
        void* object = &name;
        EXPECT_EQ(context->createInstance(c.classId, c.interfaceId, &object),
                  c.made ? Tarvik::kResultOk : Tarvik::kResultFalse);
        EXPECT_EQ(object != nullptr, c.made);
        if (object) {
            // A count of 0 shows that the caller held the sole reference to the new object.
            EXPECT_EQ(static_cast<Tarvik::FUnknown*>(object)->release(), 0);
        }
    }

    void* answer = nullptr;
    // The context refuses an unknown interface with kResultFalse, where the message and the proxy
    // tested below answer kNoInterface.
    EXPECT_EQ(context->queryInterface(Tarvik::Mox::IMessage::iid, &answer), Tarvik::kResultFalse);
    EXPECT_EQ(answer, nullptr);
    // This query adds the reference that keeps the context usable after the host object is
    // released. The instance pointer is cleared at once all the same, so instance() may be null
    // while a plug-in still holds a working context.
    ASSERT_EQ(context->queryInterface(Tarvik::FUnknown::iid, &answer), Tarvik::kResultOk);
    // A plug-in's reference outlives the host object.
    host->release();
    EXPECT_EQ(ZuMox3HostApplication::instance(), nullptr);
    EXPECT_EQ(context->name(name), Tarvik::kResultOk);
    EXPECT_EQ(static_cast<Tarvik::FUnknown*>(answer)->release(), 0);
}

// Checks who owns what in a message: the id is copied in, and the attribute list belongs to the
// message. The list is therefore never released here, and the message's own release must reach 0.
TEST(Mox3HostMessage, IdAndAttributes)
{
    auto* message = new ZuMox3HostMessage;
    EXPECT_EQ(message->messageId(), nullptr);
    std::string id = "hello";
    message->setMessageId(id.c_str());
    // Changing the caller's string after the call would show through if the message had kept the
    // pointer instead of a copy.
    id = "changed";
    EXPECT_STREQ(message->messageId(), "hello");
    message->setMessageId(nullptr);
    EXPECT_EQ(message->messageId(), nullptr);
    Tarvik::Mox::IAttributeList* attributes = message->attributes();
    ASSERT_TRUE(attributes);
    EXPECT_EQ(message->attributes(), attributes);
    EXPECT_EQ(attributes->setInt("n", 3), Tarvik::kResultOk);
    void* answer = nullptr;
    EXPECT_EQ(message->queryInterface(Tarvik::Mox::IAttributeList::iid, &answer), Tarvik::kNoInterface);
    EXPECT_EQ(message->release(), 0);
}

TEST(Mox3HostAttributeList, ValuesTextsAndData)
{
    auto* list = new ZuMox3HostAttributeList;
    constexpr char16_t kSentinel = u'#';
    char16_t buffer[32];
    // Refills the buffer before each read, so that the first filler left standing marks where
    // getString stopped writing.
    const auto fresh = [&] { std::fill(std::begin(buffer), std::end(buffer), kSentinel); };

    ASSERT_EQ(list->setString("text", u"abc"), Tarvik::kResultOk);
    struct TextCase
    {
        std::uint32_t bytes;
        std::u16string expected; // what the buffer then starts with
    };
    // The limit counts bytes, not characters, and a char16_t takes two. So 4 bytes give "ab", 3
    // bytes give just "a" since half a unit is not written, and 0 bytes write nothing. With 64
    // bytes the filler still follows "abc": getString adds no terminator, and the reader has to
    // know where the text ends.
    for (const TextCase& c : {TextCase{4, u"ab#"}, TextCase{64, u"abc#"}, TextCase{3, u"a#"}, TextCase{0, u"#"}}) {
        SCOPED_TRACE(c.bytes);
        fresh();
        EXPECT_EQ(list->getString("text", buffer, c.bytes), Tarvik::kResultOk);
        EXPECT_EQ(std::u16string(buffer, c.expected.size()), c.expected);
    }

    // A set replaces whatever the id held; the value field reads as asked.
    EXPECT_EQ(list->setInt("text", -7), Tarvik::kResultOk);
    std::int64_t integer = 0;
    EXPECT_EQ(list->getInt("text", integer), Tarvik::kResultOk);
    EXPECT_EQ(integer, -7);
    EXPECT_EQ(list->setFloat("x", 0.25), Tarvik::kResultOk);
    double real = 0.0;
    EXPECT_EQ(list->getFloat("x", real), Tarvik::kResultOk);
    EXPECT_EQ(real, 0.25);
    // Ids are case-sensitive, so "X" does not find "x". A miss leaves the caller's integer at its
    // old value.
    EXPECT_EQ(list->getInt("X", integer), Tarvik::kResultFalse);
    EXPECT_EQ(integer, -7);

    const unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(list->setBinary("data", data, sizeof data), Tarvik::kResultOk);
    const void* stored = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(list->getBinary("data", stored, size), Tarvik::kResultOk);
    ASSERT_EQ(size, 3u);
    // The pointer differs from the caller's array because the list stores its own copy of the
    // bytes.
    EXPECT_NE(stored, static_cast<const void*>(data));
    EXPECT_EQ(std::memcmp(stored, data, size), 0);
    // Set to a wrong size first, because a missed getBinary must reset it to 0, unlike getInt,
    // which leaves its result alone.
    size = 9;
    EXPECT_EQ(list->getBinary("missing", stored, size), Tarvik::kResultFalse);
    EXPECT_EQ(size, 0u);

    // Null ids, texts, buffers and data from a plug-in are refused.
    EXPECT_EQ(list->setInt(nullptr, 1), Tarvik::kResultFalse);
    EXPECT_EQ(list->getInt(nullptr, integer), Tarvik::kResultFalse);
    EXPECT_EQ(list->setString("t", nullptr), Tarvik::kResultFalse);
    EXPECT_EQ(list->getString("text", nullptr, 64), Tarvik::kResultFalse);
    EXPECT_EQ(list->setBinary("d", nullptr, 8), Tarvik::kResultFalse);
    // The refused setBinary above must not have left an empty entry under "d" either.
    EXPECT_EQ(list->getBinary("d", stored, size), Tarvik::kResultFalse);
    EXPECT_EQ(list->release(), 0);
}

// A proxy passes a notify on to the destination it learned in connect. Without one it answers
// kResultFalse, and a chain of two proxies fails at the second, which has none.
TEST(Mox3PluginProxy, ForwardsToItsDestination)
{
    auto* proxy = new ZuMox3PluginProxy(nullptr);
    auto* message = new ZuMox3HostMessage;
    EXPECT_EQ(proxy->notify(message), Tarvik::kResultFalse);
    // Without a source, connect only learns the destination.
    auto* target = new ZuMox3PluginProxy(nullptr);
    EXPECT_EQ(proxy->connect(target), Tarvik::kResultFalse);
    EXPECT_EQ(proxy->notify(message), Tarvik::kResultFalse); // the target has no destination
    EXPECT_EQ(proxy->disconnect(target), Tarvik::kResultFalse);
    void* answer = nullptr;
    EXPECT_EQ(proxy->queryInterface(Tarvik::Mox::IMessage::iid, &answer), Tarvik::kNoInterface);
    // A successful query adds a reference, which is why the proxy needs two releases, answering 1
    // and then 0. The target ends at 0 with one release, so the proxy holds no reference to it by
    // then.
    ASSERT_EQ(proxy->queryInterface(Tarvik::Mox::IConnectionPoint::iid, &answer), Tarvik::kResultOk);
    EXPECT_EQ(proxy->release(), 1);
    EXPECT_EQ(proxy->release(), 0);
    EXPECT_EQ(target->release(), 0);
    EXPECT_EQ(message->release(), 0);
}
