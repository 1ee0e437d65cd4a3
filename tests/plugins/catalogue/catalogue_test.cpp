// The Mox catalogue over temporary trees of test modules: the folders its
// settings choose, which files a walk tests and counts, what a test load
// records, what later walks read back instead of loading, the modules that
// bring their host down and hostile ones over several walks (walked by the
// walker program, as program starts), one loader per module, and the
// insert rack's view of the result.
#include "plugins/host/moxtestlog.h"
#include "plugins/host/moxtestmodule.h"
#include "support/testwait.h"

#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "framework/izustartupreporter.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/host/zuplugin.h"
#include "plugins/zumox3plugindescription.h"
#include "plugins/zumox3pluginlist.h"
#include "plugins/zumox3plugins.h"
#include "plugins/mox/moxclasses.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

using orvanta::test::MoxTestLog;
using orvanta::test::MoxTestModule;
using orvanta::test::spinUntil;

namespace {

// Bounds each single wait on the walker program, not a test as a whole.
constexpr int kProcessWaitMs = 60000;

// Collects the progress texts.
struct Recorder : IZuStartupReporter
{
    // Keeps the texts in the order they arrive, so tests can count whole entries such as "-->
    // Passed".
    void report(ZuObject*, const char* text) override { texts.append(QString::fromUtf8(text)); }
    QStringList texts;
};

// A plain aggregate, so that expected results can be written as {passed, failed, total}. In the
// walks tested here the first two add up to the third, as in 2 + 4 = 6.
struct Count
{
    int passed;
    int failed;
    int total;
};

// The program's catalogue objects, made as at start-up and released as at
// shut-down (which saves the document).
struct Catalogue
{
    // Members are initialised in the order they are declared below: host, list, plugins. The
    // destructor releases them the other way round.
    Catalogue()
        : host(new ZuMox3HostApplication(nullptr)),
          list(new ZuMox3PluginList(nullptr)),
          plugins(new ZuMox3Plugins(nullptr))
    {
    }
    ~Catalogue()
    {
        plugins->release();
        list->release();
        host->release();
    }
    // A copy would release the same three objects a second time.
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    Count walk(const QString& folder, IZuStartupReporter* progress = nullptr)
    {
        // Replaces the folders taken from the settings, so a walk depends only on the tree it is
        // given.
        plugins->setFolders({folder});
        const ZuPlugins::ScanCount count = plugins->scanFolders(progress);
        return {count.passed, count.failed, count.total};
    }
    // Gives one name per description, without merging: three copies of one module yield the same
    // name three times.
    QStringList names() const
    {
        QStringList names;
        for (ZuPluginDescription* description : plugins->descriptions())
            names.append(description->pluginName());
        return names;
    }

    ZuMox3HostApplication* host;
    ZuMox3PluginList* list;
    ZuMox3Plugins* plugins;
};

// Gives each test an empty tree of its own and no catalogue document. The document lies outside
// the tree and is shared with the walker program, so tests can judge a walk made in another
// process by reading the file and the module log.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Releasing a Catalogue saves the document, so entries of an earlier test would otherwise
        // still be there at the next one.
        QFile::remove(catalogueFile());
        ASSERT_TRUE(m_dir.isValid());
    }

    static QString catalogueFile() { return appDataPath64() + QStringLiteral("/Mox3Plugins.xml"); }

    // A copy of a test module at the tree's relative path.
    QString addModule(const QString& variant, const QString& relative)
    {
        const QString path = m_dir.filePath(relative);
        // QFile::copy neither creates folders nor overwrites, so the parents are made first, and
        // using one relative path twice fails the check below.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(MoxTestModule::path(variant), path)) << qPrintable(path);
        return path;
    }
    QString addFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Closed by its destructor on return, so the bytes are written out before a walk looks at
        // the file.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString tree() const { return m_dir.path(); }

    // The "Info" attributes of the file's entry for the path.
    static QString entryInfo(const QString& path)
    {
        // Reads the saved file, not a live Catalogue, so it also shows what was written by a
        // program that has since died. The two texts in brackets let a failed comparison tell a
        // missing document from a missing entry.
        QFile file(catalogueFile());
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return QStringLiteral("(no catalogue)");
        for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // The path must match exactly, and the first match wins. An entry with valid 1,
            // damaged 0 and versionnumber 2.1.0 becomes "valid 1 damaged 0 version 2.1.0".
            if (e.attribute(QStringLiteral("path")) == path) {
                const QDomElement info = e.firstChildElement(QStringLiteral("Info"));
                return QStringLiteral("valid %1 damaged %2 version %3")
                    .arg(info.attribute(QStringLiteral("valid")), info.attribute(QStringLiteral("damaged")),
                         info.attribute(QStringLiteral("versionnumber")));
            }
        }
        return QStringLiteral("(no entry)");
    }

    // Tests take a mark() before the step of interest and then look only at what was logged since,
    // which keeps earlier loads out of the counts.
    MoxTestLog m_log;
    QTemporaryDir m_dir;
};

TEST_F(CatalogueTest, WalkTestsModuleFilesOnceEach)
{
    addModule(QStringLiteral("gain"), QStringLiteral("X.mox3"));
    addModule(QStringLiteral("gain"), QStringLiteral("Y.MOX3"));          // not the suffix
    addModule(QStringLiteral("gain"), QStringLiteral("deep/er/Z.mox3"));
    addModule(QStringLiteral("gain"), QStringLiteral("deep/Skip.mox3"));  // excluded in other case
    addFile(QStringLiteral("deep/notes.txt"), "text");
    // A link back up: walked once. A link to a module: tested.
    ASSERT_TRUE(QFile::link(tree(), m_dir.filePath(QStringLiteral("deep/er/loop"))));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("X.mox3")), m_dir.filePath(QStringLiteral("deep/alias.mox3"))));

    Catalogue catalogue;
    catalogue.plugins->setExcludedNames({QStringLiteral("skip.MOX3")});
    Recorder recorder;
    const Count count = catalogue.walk(tree(), &recorder);
    // The three are X, deep/er/Z and the link deep/alias. The wrong suffix, the excluded name, the
    // text file and the loop do not even add to the total.
    EXPECT_EQ(count.passed, 3);
    EXPECT_EQ(count.failed, 0);
    EXPECT_EQ(count.total, 3);
    EXPECT_EQ(recorder.texts.count(QStringLiteral("--> Passed")), 3);
    for (const char* text : {"Scanning MOX3 Plug-In: X", "Initialising X", "Scanning MOX3 Plug-In: Z",
                             "Scanning MOX3 Plug-In: alias"})
        EXPECT_TRUE(recorder.texts.contains(QString::fromUtf8(text))) << text;
    // Joined into one text because contains() on a list compares whole entries and would miss a
    // name inside a longer message.
    EXPECT_FALSE(recorder.texts.join(QLatin1Char('\n')).contains(QStringLiteral("Skip")));
    // The link has an entry of its own although it leads to the same file as X.
    EXPECT_EQ(catalogue.names(), QStringList({"Mox Gain", "Mox Gain", "Mox Gain"}));
    // The group is the folder the walk started from, also for Z, which lies two levels further
    // down.
    for (ZuPluginDescription* description : catalogue.plugins->descriptions())
        EXPECT_EQ(description->groupFolder(), tree());
}

TEST_F(CatalogueTest, EmptyListsAndSingleFiles)
{
    const QString single = addModule(QStringLiteral("gain"), QStringLiteral("single.mox3"));
    Catalogue catalogue;
    QSignalSpy added(catalogue.plugins, &ZuPlugins::pluginsAdded);
    QSignalSpy changed(catalogue.plugins, &ZuPlugins::changed);
    ZuPlugins::ScanCount count = catalogue.plugins->scanFolders(nullptr);
    EXPECT_EQ(count.passed + count.failed + count.total, 0);
    // The signals come once per walk even when nothing was found, so a listener can rely on them
    // as the end of a walk.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(catalogue.plugins->descriptions().isEmpty());

    // Single files are tested, not counted; their group is the working folder.
    catalogue.plugins->setSingleFiles({single});
    // The folder list is still empty, so the one description can only come from the single file.
    count = catalogue.plugins->scanFolders(nullptr);
    EXPECT_EQ(count.passed + count.failed + count.total, 0);
    ASSERT_EQ(catalogue.plugins->descriptions().size(), 1);
    EXPECT_EQ(catalogue.plugins->descriptions().first()->groupFolder(), QDir::currentPath());
    EXPECT_EQ(added.count(), 2);
}

TEST_F(CatalogueTest, BrokenModulesFailAndStayOutOfTheList)
{
    const QString gain = addModule(QStringLiteral("gain"), QStringLiteral("gain.mox3"));
    addModule(QStringLiteral("instrument"), QStringLiteral("instrument.mox3"));
    // One file that is no module and three module variants that are expected to fail, one of them
    // in a subfolder.
    const QString broken[] = {
        addFile(QStringLiteral("garbage.mox3"), "no module at all"),
        addModule(QStringLiteral("initdllfalse"), QStringLiteral("sub/initdllfalse.mox3")),
        addModule(QStringLiteral("noclass"), QStringLiteral("noclass.mox3")),
        addModule(QStringLiteral("nofactory"), QStringLiteral("nofactory.mox3")),
    };
    Catalogue catalogue;
    Recorder recorder;
    const Count count = catalogue.walk(tree(), &recorder);
    EXPECT_EQ(count.passed, 2);
    EXPECT_EQ(count.failed, 4);
    EXPECT_EQ(count.total, 6);
    // 4 failed and 2 passed texts match the total of 6, so a file gets one verdict and not
    // several.
    EXPECT_EQ(recorder.texts.count(QStringLiteral("--> Failed")), 4);
    EXPECT_EQ(recorder.texts.count(QStringLiteral("--> Passed")), 2);

    QStringList names = catalogue.names();
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Mox Gain"), QStringLiteral("Mox Instrument")}));
    for (ZuPluginDescription* description : catalogue.plugins->descriptions())
        EXPECT_EQ(description->isInstrument(), description->pluginName() == QStringLiteral("Mox Instrument"));
    // The Catalogue is still alive here, so the walk itself has written the entries, ahead of the
    // save at release. A module that passed has its own version, 2.1.0; the failed ones all stand
    // at 1.0.0.
    EXPECT_EQ(entryInfo(gain), QStringLiteral("valid 1 damaged 0 version 2.1.0"));
    for (const QString& path : broken)
        EXPECT_EQ(entryInfo(path), QStringLiteral("valid 0 damaged 1 version 1.0.0")) << qPrintable(path);
    EXPECT_TRUE(catalogue.plugins->livePlugins().isEmpty()); // test objects are given back
}

TEST_F(CatalogueTest, LaterWalksReadTheEntriesBackUntilAModuleChanges)
{
    const QString gain = addModule(QStringLiteral("gain"), QStringLiteral("gain.mox3"));
    addModule(QStringLiteral("noclass"), QStringLiteral("noclass.mox3"));
    {
        // Each Catalogue lives in its own block, so it has saved the document before the next one
        // is made.
        Catalogue first;
        const Count count = first.walk(tree());
        EXPECT_EQ(count.passed, 1);
        EXPECT_EQ(count.failed, 1);
    }
    {
        // As at the next start: nothing is loaded, the counts are alike.
        Catalogue second;
        Recorder recorder;
        const int mark = m_log.mark();
        const Count count = second.walk(tree(), &recorder);
        EXPECT_EQ(count.passed, 1);
        EXPECT_EQ(count.failed, 1);
        EXPECT_EQ(count.total, 2);
        // An empty log means that the failed module was not tried again either; its verdict in the
        // counts and texts comes from the entry.
        EXPECT_EQ(m_log.since(mark), QStringList());
        EXPECT_EQ(recorder.texts.count(QStringLiteral("--> Failed")), 1);
        EXPECT_EQ(second.names(), QStringList({QStringLiteral("Mox Gain")}));
        // In this result, failed is the number of modules that still need a test load: 0 here, 1
        // below once a file has changed.
        EXPECT_EQ(second.plugins->countModulesToTest().failed, 0);
    }
    {
        // A module replaced since (a later time): tested again.
        QFile file(gain);
        // setFileTime needs an open file, and ReadWrite opens it without cutting its contents.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
        file.close();
        Catalogue third;
        third.plugins->setFolders({tree()});
        // Asked before the walk, which would bring the entries up to date. Only gain has a new
        // time; noclass still matches its entry.
        EXPECT_EQ(third.plugins->countModulesToTest().failed, 1);
        const int mark = m_log.mark();
        const Count count = third.walk(tree());
        EXPECT_EQ(count.passed, 1);
        EXPECT_EQ(count.failed, 1);
        EXPECT_TRUE(m_log.contains(QStringLiteral("module.InitDll"), mark));
        EXPECT_EQ(m_log.since(mark).count(QStringLiteral("factory.createInstance")) > 0, true);
        EXPECT_EQ(third.names(), QStringList({QStringLiteral("Mox Gain")}));
    }
    QFile document(catalogueFile());
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    // The changed module's entry was replaced and not added to, otherwise there would be 3. The
    // trailing space keeps longer element names out of the count.
    EXPECT_EQ(document.readAll().count("<Plugin "), 2); // one entry per module
}

// The walk runs in the walker program, because the module takes its whole process with it. The
// test then checks that a verdict was left on disk and that a later walk in this process relies on
// it.
TEST_F(CatalogueTest, AModuleThatBringsTheProgramDownIsNotLoadedAgain)
{
    const struct
    {
        const char* variant;
        // False: the module ends the walker by itself. True: it never returns, and the test has to
        // kill the walker.
        bool hangs;
    } cases[] = {{"crashincreate", false}, {"hangincreate", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        // SetUp ran once for the whole test, so the first case's document has to be removed by
        // hand.
        QFile::remove(catalogueFile());
        // A folder per case, so that the second walk does not meet the first case's module.
        QTemporaryDir folder;
        const QString module = folder.filePath(QStringLiteral("%1.mox3").arg(QLatin1String(c.variant)));
        ASSERT_TRUE(QFile::copy(MoxTestModule::path(QLatin1String(c.variant)), module));

        QProcess walker;
        walker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const int mark = m_log.mark();
        walker.start(QStringLiteral(ORVANTA_CATALOGUE_WALKER), {folder.path()});
        ASSERT_TRUE(walker.waitForStarted(kProcessWaitMs));
        // Waits until the walker is inside the module. Killing it earlier would only show a walk
        // that had not got there.
        ASSERT_TRUE(spinUntil([&] { return m_log.contains(QStringLiteral("factory.createInstance"), mark); },
                              kProcessWaitMs));
        if (c.hangs) {
            EXPECT_EQ(walker.state(), QProcess::Running);
            walker.kill();
        }
        ASSERT_TRUE(walker.waitForFinished(kProcessWaitMs));
        // A crash and a non-zero exit code both count as not having ended normally.
        EXPECT_FALSE(walker.exitStatus() == QProcess::NormalExit && walker.exitCode() == 0);
        // The killed walker had no chance to save on its way out, so the damaged entry must have
        // been on disk before the module's object was made.
        EXPECT_EQ(entryInfo(module), QStringLiteral("valid 0 damaged 1 version 1.0.0"));

        // The next start reads the entry back and loads nothing.
        Catalogue next;
        Recorder recorder;
        const int before = m_log.mark();
        const Count count = next.walk(folder.path(), &recorder);
        EXPECT_EQ(count.passed, 0);
        EXPECT_EQ(count.failed, 1);
        EXPECT_EQ(count.total, 1);
        EXPECT_EQ(recorder.texts.count(QStringLiteral("--> Failed")), 1);
        EXPECT_FALSE(recorder.texts.contains(QStringLiteral("--> Passed")));
        EXPECT_EQ(m_log.since(before), QStringList());
        EXPECT_TRUE(next.plugins->descriptions().isEmpty());
    }
}

// One walk by the walker program: whether it ended normally, and its counts.
struct WalkerRun
{
    bool returned = false;
    // The -1 values stay when no counts could be read, so such a run cannot match an expected
    // count.
    Count count{-1, -1, -1};
};

// Expects three numbers on the walker's standard output. For "1 2 3" and a newline, simplified()
// drops the newline, the split gives three parts and the count becomes {1, 2, 3}.
WalkerRun walkInWalker(const QString& folder)
{
    QProcess walker;
    walker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    walker.start(QStringLiteral(ORVANTA_CATALOGUE_WALKER), {folder});
    WalkerRun run;
    // A walker that does not start or end in time leaves returned false; destroying the QProcess
    // ends one that is still running.
    if (!walker.waitForStarted(kProcessWaitMs) || !walker.waitForFinished(kProcessWaitMs))
        return run;
    run.returned = walker.exitStatus() == QProcess::NormalExit && walker.exitCode() == 0;
    const QStringList counts = QString::fromUtf8(walker.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (run.returned && counts.size() == 3)
        run.count = {counts.at(0).toInt(), counts.at(1).toInt(), counts.at(2).toInt()};
    return run;
}

bool isXmlText(const QString& text)
{
    // Looks at one UTF-16 unit at a time, and an empty text passes.
    for (const QChar c : text) {
        if (!isXmlCharacter(c.unicode()))
            return false;
    }
    return true;
}

TEST_F(CatalogueTest, HostileModulesBringTheProgramDownOnceAtMost)
{
    // A working module with control characters and broken UTF-8 in every
    // text, one that crashes while it is made (a control character in its
    // file name), and one that fails until a working build replaces it.
    addModule(QStringLiteral("hostiletexts"), QStringLiteral("hostile.mox3"));
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // "ed" would become part of the character's number.
    addModule(QStringLiteral("crashincreate"), QStringLiteral("crash\x01" "ed.mox3"));
    const QString replaced = addModule(QStringLiteral("noclass"), QStringLiteral("replaced.mox3"));
    // A build from the same sources may have the same size: a newer time.
    const auto replace = [&] {
        // QFile::copy does not overwrite, so the old module has to go first. A failed ASSERT in
        // here leaves only the lambda, not the test.
        ASSERT_TRUE(QFile::remove(replaced));
        ASSERT_TRUE(QFile::copy(MoxTestModule::path(QStringLiteral("gain")), replaced));
        QFile file(replaced);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    };
    const struct
    {
        const char* name;
        // An empty function means that nothing is done before the walk.
        std::function<void()> before;
        bool returns;
        // Compared only for walks that return. {1, 2, 3} is the hostile module passing while the
        // crashing one and noclass fail; with the replacement it becomes {2, 1, 3}.
        Count count;
        bool loadsAny; // a module was loaded (from the third walk on)
    } walks[] = {
        // Which modules the first walk tested before it died depends on
        // the folder's listing; the second tests the rest.
        {"the first walk dies with the crashing module", {}, false, {}, true},
        {"the second judges that module by its entry", {}, true, {1, 2, 3}, true},
        {"the third loads nothing", {}, true, {1, 2, 3}, false},
        {"a replaced module is tested again", replace, true, {2, 1, 3}, true},
        {"and then read back", {}, true, {2, 1, 3}, false},
    };
    // The order of the rows matters: every walk starts from the document and files that the one
    // before it left behind.
    for (int i = 0; i < int(sizeof walks / sizeof walks[0]); ++i) {
        const auto& walk = walks[i];
        SCOPED_TRACE(walk.name);
        if (walk.before)
            walk.before();
        const int mark = m_log.mark();
        const WalkerRun run = walkInWalker(tree());
        EXPECT_EQ(run.returned, walk.returns);
        if (walk.returns) {
            EXPECT_EQ(run.count.passed, walk.count.passed);
            EXPECT_EQ(run.count.failed, walk.count.failed);
            EXPECT_EQ(run.count.total, walk.count.total);
        }
        // How much of the folder is left to the second walk depends on where the first one died,
        // so loads are compared only from index 2 on.
        if (i > 1) {
            EXPECT_EQ(m_log.contains(QStringLiteral("module.InitDll"), mark), walk.loadsAny);
        }
        // The document reads whole after every walk, the one that died too.
        QFile file(catalogueFile());
        QDomDocument document;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(document.setContent(&file));
        EXPECT_FALSE(QFile::exists(catalogueFile() + QStringLiteral(".bad")));
    }

    // The hostile module is listed and made by a name a document holds.
    Catalogue catalogue;
    catalogue.walk(tree());
    QString hostileName;
    // Two modules pass by now, the replacement and the hostile one, so the name that is not the
    // gain module's is the hostile one.
    for (const QString& name : catalogue.names()) {
        if (name != QLatin1String(MoxClasses::kGainName))
            hostileName = name;
    }
    // U+FFFD is the Unicode replacement character; it stands in the listed name where the module
    // gave broken UTF-8.
    EXPECT_TRUE(hostileName.startsWith(QStringLiteral("M\uFFFDox Gain"))) << qPrintable(hostileName);
    EXPECT_TRUE(isXmlText(hostileName));
    // The cleaned name must also work for the lookup, since it is what a saved document would
    // hold.
    ZuPlugin* plugin = catalogue.plugins->createPluginByName(hostileName);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->label(), hostileName);
    EXPECT_TRUE(isXmlText(plugin->vendor()));
    EXPECT_TRUE(isXmlText(plugin->outputName(0)));
    // Given back before the Catalogue at the end of the test releases its objects.
    EXPECT_TRUE(catalogue.plugins->releasePlugin(plugin));
}

TEST_F(CatalogueTest, ATruncatedModuleIsDamagedWithoutBeingLoaded)
{
    // Half-copied modules: mapped, their missing pages would bring the
    // walk down inside the system's loader (SIGBUS, or a crash).
    const QByteArray whole = [] {
        // If the file cannot be opened the array is empty, and the size check below stops the
        // test.
        QFile module(MoxTestModule::path(QStringLiteral("gain")));
        return module.open(QIODevice::ReadOnly) ? module.readAll() : QByteArray();
    }();
    // Longer than the largest cut, so that all three files really lack their end.
    ASSERT_GT(whole.size(), 8192);
    const struct
    {
        const char* name;
        int bytes;
    } cuts[] = {
        {"header.mox3", 64},
        {"page.mox3", 4096},
        {"pages.mox3", 8192},
    };
    addModule(QStringLiteral("gain"), QStringLiteral("whole.mox3"));
    QStringList truncated;
    for (const auto& cut : cuts)
        truncated.append(addFile(QString::fromUtf8(cut.name), whole.left(cut.bytes)));
    // Walked in the walker program, so a crash in the loader would show as a run that did not
    // return and would not end the tests.
    const int mark = m_log.mark();
    const WalkerRun run = walkInWalker(tree());
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.count.passed, 1);
    // With three cuts this expects 3 failed and, with the whole module, a total of 4.
    EXPECT_EQ(run.count.failed, int(truncated.size()));
    EXPECT_EQ(run.count.total, int(truncated.size()) + 1);
    for (const QString& path : truncated)
        EXPECT_EQ(entryInfo(path), QStringLiteral("valid 0 damaged 1 version 1.0.0")) << qPrintable(path);
    // Only the whole module was loaded.
    EXPECT_EQ(m_log.since(mark).count(QStringLiteral("module.InitDll")), 1);
}

TEST_F(CatalogueTest, TheFolderSettingsChooseTheModuleFolders)
{
    EXPECT_EQ(ZuMox3Plugins::userModuleFolder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                  + QStringLiteral("/Tarvik/Orvanta/mox3"));
    EXPECT_EQ(ZuMox3Plugins::systemModuleFolder(), ZuApplication::programFilesPath() + QStringLiteral("/lib/mox3"));
    // This folder is not part of the temporary tree, so the test has to put its module there and
    // take it away again.
    ASSERT_TRUE(QDir().mkpath(ZuMox3Plugins::userModuleFolder()));
    const QString module = ZuMox3Plugins::userModuleFolder() + QStringLiteral("/gain.mox3");
    // A module left by an interrupted run would make the copy below fail.
    QFile::remove(module);
    ASSERT_TRUE(QFile::copy(MoxTestModule::path(QStringLiteral("gain")), module));

    const struct
    {
        // A null value means that the key is removed, which counts as off. Only the exact text
        // "Yes" turns a folder on: the row with "yes" leaves the user folder out. With both on,
        // the system folder comes first.
        const char* system;
        const char* user;
        QStringList folders;
    } cases[] = {
        {nullptr, nullptr, {}},
        {"No", "Yes", {ZuMox3Plugins::userModuleFolder()}},
        {"Yes", "yes", {ZuMox3Plugins::systemModuleFolder()}},
        {"Yes", "Yes", {ZuMox3Plugins::systemModuleFolder(), ZuMox3Plugins::userModuleFolder()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.system), QLatin1String(c.user)).toStdString());
        {
            // Saved and closed within this block, because the Catalogue below takes its folders
            // from the stored settings.
            const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
            for (const auto& [key, value] : {std::make_pair("plugins/useMoxSystemFolder", c.system),
                                             std::make_pair("plugins/useMoxUserFolder", c.user)}) {
                if (value)
                    settings->setValue(QLatin1String(key), QLatin1String(value));
                else
                    settings->remove(QLatin1String(key));
            }
            ZuSettingsStore::save(*settings);
        }
        Catalogue catalogue;
        EXPECT_EQ(catalogue.plugins->folders(), c.folders);
        // The walk of the program finds the user's module when its folder is on.
        catalogue.plugins->scanFolders(nullptr);
        // When the third row runs, the document already has the module's entry from the second.
        // With the user folder off the module must still stay out, so an entry alone does not list
        // it.
        EXPECT_EQ(catalogue.names().contains(QLatin1String(MoxClasses::kGainName)),
                  c.folders.contains(ZuMox3Plugins::userModuleFolder()));
    }
    QFile::remove(module);
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    // Removing the group name takes every key below it, so the following tests start from unset
    // values.
    settings->remove(QStringLiteral("plugins"));
    ZuSettingsStore::save(*settings);
}

TEST_F(CatalogueTest, OneLoaderPerModuleWhileItsObjectsLive)
{
    addModule(QStringLiteral("gain"), QStringLiteral("gain.mox3"));
    Catalogue catalogue;
    catalogue.walk(tree());
    ASSERT_EQ(catalogue.plugins->descriptions().size(), 1);
    // The walk loaded the module to test it, but must not keep it loaded.
    EXPECT_TRUE(catalogue.plugins->cachedModules().isEmpty());

    // Taken after the walk, so that its test load does not add to the InitDll count below.
    const int mark = m_log.mark();
    ZuPlugin* first = catalogue.plugins->createPluginByName(QStringLiteral("Mox Gain"));
    ZuPlugin* second = catalogue.plugins->createPluginByName(QStringLiteral("Mox Gain"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both objects share one loader: two creations, one cached module and one InitDll.
    EXPECT_EQ(catalogue.plugins->cachedModules().size(), 1);
    EXPECT_EQ(m_log.since(mark).count(QStringLiteral("module.InitDll")), 1);

    EXPECT_TRUE(catalogue.plugins->releasePlugin(first));
    // The second object still uses the module, so it may be unloaded only with the last release.
    EXPECT_FALSE(m_log.contains(QStringLiteral("module.ExitDll"), mark));
    // A pointer that is not among the live objects gives false, and so does null further down.
    EXPECT_FALSE(catalogue.plugins->releasePlugin(first)); // released already
    EXPECT_TRUE(catalogue.plugins->releasePlugin(second));
    EXPECT_EQ(m_log.since(mark).count(QStringLiteral("module.ExitDll")), 1);
    EXPECT_TRUE(catalogue.plugins->cachedModules().isEmpty());
    EXPECT_FALSE(catalogue.plugins->releasePlugin(nullptr));

    // By name, never by display name.
    catalogue.plugins->descriptions().first()->setVendorPluginName(QStringLiteral("Gain"));
    EXPECT_EQ(catalogue.plugins->descriptions().first()->displayName(), QStringLiteral("Gain"));
    EXPECT_EQ(catalogue.plugins->createPluginByName(QStringLiteral("Gain")), nullptr);
    EXPECT_EQ(catalogue.plugins->createPluginByName(QStringLiteral("No Such")), nullptr);
}

TEST_F(CatalogueTest, SettingsAreReadAsYesAndWrittenBack)
{
    {
        const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
        // Three kinds of input: a text that differs from "Yes" only in case, the exact text, and a
        // missing key.
        settings->setValue(QStringLiteral("plugins/editorIsAlwaysOnTop"), QStringLiteral("yes"));
        settings->setValue(QStringLiteral("plugins/useMoxSystemFolder"), QStringLiteral("Yes"));
        settings->remove(QStringLiteral("plugins/useMoxUserFolder"));
        ZuSettingsStore::save(*settings);
    }
    {
        Catalogue catalogue;
        EXPECT_FALSE(catalogue.plugins->editorIsAlwaysOnTop());
        EXPECT_TRUE(catalogue.plugins->usesMoxSystemFolder());
        EXPECT_FALSE(catalogue.plugins->usesMoxUserFolder());
    }
    // Opened after the Catalogue is gone, to see what it left in the store. Values are written
    // back as they were understood: "yes" has become "No", and the missing key is now there as
    // "No".
    const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    EXPECT_EQ(settings->value(QStringLiteral("plugins/editorIsAlwaysOnTop")).toString(), QStringLiteral("No"));
    EXPECT_EQ(settings->value(QStringLiteral("plugins/useMoxSystemFolder")).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(settings->value(QStringLiteral("plugins/useMoxUserFolder")).toString(), QStringLiteral("No"));
}

TEST_F(CatalogueTest, RackListsTheEffectsAndLoadsThemByName)
{
    addModule(QStringLiteral("gain"), QStringLiteral("gain.mox3"));
    addModule(QStringLiteral("instrument"), QStringLiteral("instrument.mox3"));
    Catalogue catalogue;
    // The function refers to the local Catalogue, so it has to be taken back at the end of the
    // test, before that object is destroyed.
    ZuAudioInserts::setCatalogue([&]() -> IZuInsertCatalogue* { return catalogue.plugins; });
    // Made before the walk, so the menu first has just the "No Fx" entry. The same rack must then
    // show the walk's result without being made anew.
    auto* rack = new ZuAudioInserts(nullptr);
    EXPECT_EQ(rack->insertMenuItems(), QStringList({QStringLiteral("No Fx")}));
    catalogue.walk(tree());
    // The instrument passes the walk too but is not offered as an insert. Names in the menu carry
    // the "MOX3: " prefix, which the catalogue's own names lack.
    const QStringList menu({QStringLiteral("No Fx"), QStringLiteral("MOX3: Mox Gain")});
    EXPECT_EQ(rack->valueById(ZuAudioInserts::kInsertValueId)->menuItems(), menu);

    // The slot is given the menu text, prefix included; the plug-in is checked for only after
    // applyPlugins().
    rack->obtainPlugin(0)->setPluginName(QStringLiteral("MOX3: Mox Gain"));
    rack->applyPlugins();
    // 1.0 is the position of "MOX3: Mox Gain" in the menu, where "No Fx" is 0.
    EXPECT_EQ(rack->valueById(ZuAudioInserts::kInsertValueId)->value(), 1.0);
    ASSERT_NE(rack->findPlugin(0)->plugin(), nullptr);
    EXPECT_EQ(catalogue.plugins->livePlugins().size(), 1);
    rack->findPlugin(0)->unloadPlugin();
    // Unloading a slot hands the object back to the catalogue, so none is left alive.
    EXPECT_TRUE(catalogue.plugins->livePlugins().isEmpty());
    // The rack is emptied and released while the catalogue it draws on still exists.
    rack->removeChildren();
    rack->release();
    ZuAudioInserts::setCatalogue({});
}

} // namespace
