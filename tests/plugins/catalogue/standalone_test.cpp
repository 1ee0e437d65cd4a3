// The stand-alone program's plug-in path end to end, in this test's private
// home and on a private X server, logged in to the local service: the gain
// test module in the user module folder with that folder's setting on; the
// main view's walk; in the Workspace tab the mixer strip's "FX" menu places the gain in the track channel's insert chain
// (the channel's rendered samples show it), opens its editor (painted by
// the module into its window) and closes it; the project saved and opened
// again processes through it; "No Fx" gives the dry signal back. Screen
// grabs of the menu and the editor go to build/snapshots/. A look at the
// editor changes nothing the project holds, and closing the main window with
// an editor open ends the event loop once the save question is answered.
#include "plugins/host/moxtestlog.h"
#include "plugins/host/moxtestmodule.h"
#include "support/cloudsession.h"
#include "support/memorycredentialstore.h"
#include "support/testenv.h"
#include "support/testboxes.h"
#include "support/testwait.h"
#include "support/xserverenvironment.h"

#include "app/zumainwindowending.h"
#include "app/zustartuphooks.h"
#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudiotrackchannel.h"
#include "audio/zumanualaudiorig.h"
#include "audio/zutesttone.h"
#include "cloud/zumediaprojectclient.h"
#include "framework/zucredentialstore.h"
#include "cova/shell/covaplugview.h"
#include "cova/shell/covaprocess.h"
#include "cova/shell/covaworkspace.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "plugins/host/zumox3hostapplication.h"
#include "plugins/mox/moxclasses.h"
#include "plugins/zumox3pluginlist.h"
#include "plugins/zuplugindescription.h"
#include "plugins/zumox3plugins.h"
#include "views/zuaudioinsertsmenu.h"
#include "views/zuguimovie.h"
#include "views/zumediamixerchannelview.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include <X11/Xlib.h>

using orvanta::test::CloudSession;
using orvanta::test::MemoryCredentialStore;
using orvanta::test::MoxTestLog;
using orvanta::test::MoxTestModule;
using orvanta::test::answerNextBox;
using orvanta::test::shownBoxes;
using orvanta::test::spinUntil;
using orvanta::test::TestXServer;
using orvanta::test::XServerEnvironment;

// The X server must run before the application is made.
extern "C" bool orvantaTestWithoutApplication()
{
    return true;
}

namespace {

const ::testing::Environment* const kXServer =
    ::testing::AddGlobalTestEnvironment(new XServerEnvironment("plugins_catalogue_standalone_test"));

constexpr int kWaitMs = 20000;
const QString kSnapshots = QStringLiteral(ORVANTA_TEST_BUILD_DIR "/snapshots/");

// What the X server shows of a window now.
QImage shown(unsigned long window)
{
    return XServerEnvironment::server()->grab(window);
}

// The whole screen, kept for a look.
QImage keepScreen(const QString& name)
{
    TestXServer* server = XServerEnvironment::server();
    QImage screen = server->grab(DefaultRootWindow(server->connection()));
    QDir().mkpath(kSnapshots);
    screen.save(kSnapshots + name);
    return screen;
}

bool uniform(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return false;
        }
    }
    return true;
}

// Whether the screen shows every item of the menu: each one's row holds
// more than one colour (its text).
bool painted(QMenu* menu)
{
    if (!menu->isVisible())
        return false;
    const QImage picture = shown(menu->winId());
    if (picture.isNull())
        return false;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && uniform(picture.copy(menu->actionGeometry(action))))
            return false;
    }
    return true;
}

// Whether the screen shows the window's own picture again at a point of the
// screen, as after a popup over it closed.
bool showsOwnPicture(QWidget* window, const QPoint& global)
{
    TestXServer* server = XServerEnvironment::server();
    const QImage screen = server->grab(DefaultRootWindow(server->connection()));
    const QImage own = window->grab().toImage();
    const QPoint local = window->mapFromGlobal(global);
    if (!screen.rect().contains(global) || !own.rect().contains(local))
        return false;
    return (screen.pixel(global) & RGB_MASK) == (own.pixel(local) & RGB_MASK);
}

constexpr int kSettleBlocks = 8;
constexpr int kWorkspaceTab = 3;
constexpr float kTone = 0.25f;
const QString kGainItem = QStringLiteral("MOX3: ") + QLatin1String(MoxClasses::kGainName);

template <typename T>
struct Releaser
{
    void operator()(T* object) const
    {
        if (object)
            object->release();
    }
};
template <typename T>
using Held = std::unique_ptr<T, Releaser<T>>;

class StandAloneInsertsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->writeServiceKey());
    }

    void SetUp() override
    {
        installStartupHooks();
        ZuCredentialStore::setInstance(std::make_unique<MemoryCredentialStore>());
        // The user's module folder holds the gain; its setting is on.
        ASSERT_TRUE(QDir().mkpath(ZuMox3Plugins::userModuleFolder()));
        const QString module = ZuMox3Plugins::userModuleFolder() + QStringLiteral("/gain.mox3");
        QFile::remove(module);
        ASSERT_TRUE(QFile::copy(MoxTestModule::path(QStringLiteral("gain")), module));
        {
            const std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
            settings->setValue(QStringLiteral("plugins/useMoxUserFolder"), QStringLiteral("Yes"));
            ZuSettingsStore::save(*settings);
        }
        // The services the base modules make, in their order.
        ASSERT_TRUE(m_rig.isRunning());
        m_host.reset(new ZuMox3HostApplication(nullptr));
        m_list.reset(new ZuMox3PluginList(nullptr));
        m_plugins.reset(new ZuMox3Plugins(nullptr));
        m_mixer.reset(new ZuAudioMixer(nullptr));
    }

    void TearDown() override
    {
        m_view.reset();
        m_mixer.reset();
        m_plugins.reset();
        m_list.reset();
        m_host.reset();
        ZuCredentialStore::setInstance(nullptr);
    }

    ZuMediaProjectHandler* handler() const { return ZuMediaProjectHandler::instance(); }

    // The project's one audio track channel.
    ZuAudioTrackChannel* channel() const
    {
        ZuMediaProject* project = handler() ? handler()->currentProject() : nullptr;
        if (!project)
            return nullptr;
        const QList<ZuMediaTrack*> tracks = project->tracksOfType(ZuMediaTrack::kAudio);
        return tracks.isEmpty() ? nullptr : tracks.first()->audioTrackChannel();
    }
    // The tone beside the channel's track player (a track channel takes
    // its own port-0 source as its player), the channel on the driver.
    void feed(ZuAudioTrackChannel* target)
    {
        target->ZuAudioProcess::addSource(m_tone.get(), true, 0);
        m_rig.outputBus()->addSource(target, false, 0);
    }
    void unfeed(ZuAudioTrackChannel* target)
    {
        m_rig.outputBus()->removeSource(target, -1);
        target->ZuAudioProcess::removeSource(m_tone.get(), -1);
    }
    // The channel's rendered sample once its gains have settled.
    float rendered(ZuAudioTrackChannel* target)
    {
        if (!m_rig.pump(kSettleBlocks))
            return NAN;
        return target->outputChannel(0)[m_rig.blockFrames() / 2];
    }

    // The strip's "FX" button clicked, then the slot's item chosen.
    void choose(ZuAudioTrackChannel* target, int slot, const QString& item)
    {
        QAction* action = menuAction(target, slot, item);
        ASSERT_NE(action, nullptr) << qPrintable(item);
        action->trigger();
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QAction* menuAction(ZuAudioTrackChannel* target, int slot, const QString& item)
    {
        ZuMediaMixerChannelView* strip = stripOf(target);
        if (!strip || !strip->insertsButton())
            return nullptr;
        QTest::mouseClick(strip->insertsButton(), Qt::LeftButton);
        auto* menu = qobject_cast<ZuAudioInsertsMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return nullptr;
        const QList<QAction*> entries = menu->actions();
        QMenu* slotMenu = slot < entries.size() ? entries.at(slot)->menu() : nullptr;
        if (!slotMenu)
            return nullptr;
        for (QAction* action : slotMenu->actions()) {
            if (action->text() == item)
                return action;
        }
        return nullptr;
    }
    // A new main view, logged in, on the Workspace tab with the mixer on;
    // the project of that file with one audio track and the gain in slot 1
    // saved and opened again, so nothing of it is unsaved. Null on failure.
    ZuMediaProject* openSavedProjectWithGain(const QString& file)
    {
        // The old view takes the project controller with it.
        m_view.reset();
        m_view.reset(new CovaPlugView(nullptr, true));
        m_view->show();
        if (!orvanta::test::logIn(m_view->processObject()->client(), QLatin1String(CloudSession::kAlice)))
            return nullptr;
        m_view->tabStrip()->setCurrentIndex(kWorkspaceTab);
        auto* project = new ZuMediaProject;
        project->setFilePath(file);
        handler()->setProject(project);
        project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_view->workspace()->valueByName(QStringLiteral("Mixer"))->setValue(1.0);
        if (!channel() || !stripOf(channel()))
            return nullptr;
        choose(channel(), 0, kGainItem);
        if (!handler()->saveProject(true))
            return nullptr;
        if (project->isModified())
            answerNextBox(QMessageBox::No);
        ZuMediaProject* reopened = handler()->loadProject(file);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What the opening itself changed (the logged-in user's claim on
        // tracks without an owner) is saved too.
        if (reopened && reopened->isModified() && !handler()->saveProject(true))
            return nullptr;
        if (!reopened || reopened->isModified() || !channel() || !stripOf(channel())
            || !channel()->insertRack()->findPlugin(0))
            return nullptr;
        return reopened;
    }

    // The slot's editor window, or null.
    QWidget* editorWindow(int slot) const
    {
        ZuAudioInsertPlugin* node = channel() ? channel()->insertRack()->findPlugin(slot) : nullptr;
        return node ? qobject_cast<QWidget*>(node->editorWindow()) : nullptr;
    }

    ZuMediaMixerChannelView* stripOf(ZuAudioTrackChannel* target) const
    {
        for (ZuMediaMixerChannelView* strip : m_view->findChildren<ZuMediaMixerChannelView*>()) {
            if (strip->channel() == target && !strip->isHidden())
                return strip;
        }
        return nullptr;
    }

    MoxTestLog m_log;
    QTemporaryDir m_dir;
    ZuManualAudioRig m_rig;
    Held<ZuMox3HostApplication> m_host;
    Held<ZuMox3PluginList> m_list;
    Held<ZuMox3Plugins> m_plugins;
    Held<ZuAudioMixer> m_mixer;
    Held<ZuTestTone> m_tone{new ZuTestTone(2, kTone)};
    std::unique_ptr<CovaPlugView> m_view;
};

TEST_F(StandAloneInsertsTest, TheRacksMenuPutsTheGainIntoTheChannelAndTheProjectKeepsIt)
{
    ASSERT_NE(XServerEnvironment::application(), nullptr);
    // The main view walks the folders once as it is made.
    m_view.reset(new CovaPlugView(nullptr, true));
    m_view->show();
    ASSERT_EQ(m_plugins->descriptions().size(), 1);
    EXPECT_EQ(m_plugins->descriptions().first()->pluginName(), QLatin1String(MoxClasses::kGainName));
    ASSERT_TRUE(orvanta::test::logIn(m_view->processObject()->client(), QLatin1String(CloudSession::kAlice)));
    m_view->tabStrip()->setCurrentIndex(kWorkspaceTab);

    // A project with one audio track; the mixer shows its strip.
    auto* project = new ZuMediaProject;
    const QString file = m_dir.filePath(QStringLiteral("song.mediaprj"));
    project->setFilePath(file);
    handler()->setProject(project);
    project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ASSERT_NE(channel(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_view->workspace()->valueByName(QStringLiteral("Mixer"))->setValue(1.0);
    ASSERT_NE(stripOf(channel()), nullptr);
    feed(channel());
    const float dry = rendered(channel());
    ASSERT_GT(std::fabs(dry), 0.0f);
    const float wet = dry * float(MoxClasses::kDefaultGain);

    // The menu as the screen shows it, its first slot's menu open.
    QTest::mouseClick(stripOf(channel())->insertsButton(), Qt::LeftButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->setActiveAction(menu->actions().first());
    QTest::keyClick(menu, Qt::Key_Right);
    QMenu* slotMenu = menu->actions().first()->menu();
    EXPECT_EQ(slotMenu->actions().at(1)->text(), kGainItem);
    ASSERT_TRUE(spinUntil([&] { return painted(menu) && painted(slotMenu); }, kWaitMs));
    keepScreen(QStringLiteral("inserts-menu-x11.png"));
    const QPoint underMenu = menu->geometry().center();
    menu->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(spinUntil([&] { return showsOwnPicture(m_view.get(), underMenu); }, kWaitMs))
        << "the window shows again where the menu was";

    // The menu's choice: the gain sits in slot 1 of the channel's chain.
    choose(channel(), 0, kGainItem);
    ZuAudioInserts* rack = channel()->insertRack();
    ASSERT_NE(rack->findPlugin(0), nullptr);
    EXPECT_EQ(channel()->inserts().size(), 1);
    EXPECT_FLOAT_EQ(rendered(channel()), wet);
    EXPECT_TRUE(project->isModified());

    // Its editor from the menu, closed from the menu and on screen.
    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    ASSERT_TRUE(rack->isEditorOpen(0));
    auto* window = qobject_cast<QWidget*>(rack->findPlugin(0)->editorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QLatin1String(MoxClasses::kGainName));
    EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit1"))->value(), 1.0);
    // The module paints its editor into the window, at the editor's size.
    const QSize editorSize(MoxClasses::kEditorWidth, MoxClasses::kEditorHeight);
    ASSERT_TRUE(spinUntil(
        [&] {
            const QImage picture = shown(window->winId());
            return picture.size() == editorSize
                   && (picture.pixel(editorSize.width() / 2, editorSize.height() / 2) & RGB_MASK)
                          == MoxClasses::kEditorColor;
        },
        kWaitMs));
    keepScreen(QStringLiteral("inserts-editor-x11.png"));
    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    EXPECT_FALSE(rack->isEditorOpen(0));
    EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit1"))->value(), 0.0);
    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    window = qobject_cast<QWidget*>(rack->findPlugin(0)->editorWindow());
    ASSERT_NE(window, nullptr);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rack->isEditorOpen(0));
    EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit1"))->value(), 0.0);

    // Saved, then opened again: the insert is loaded and processing.
    unfeed(channel());
    ASSERT_TRUE(handler()->saveProject(true));
    // Undo points keep a saved project counted as changed: nothing more to save.
    if (project->isModified())
        orvanta::test::answerNextBox(QMessageBox::Discard);
    ZuMediaProject* reopened = handler()->loadProject(file);
    ASSERT_NE(reopened, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(channel(), nullptr);
    ZuAudioInsertPlugin* slot = channel()->insertRack()->findPlugin(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->pluginName(), kGainItem);
    EXPECT_NE(slot->plugin(), nullptr);
    EXPECT_EQ(channel()->inserts().size(), 1);
    feed(channel());
    EXPECT_FLOAT_EQ(rendered(channel()), wet);

    // "No Fx" takes it out: the dry signal again.
    choose(channel(), 0, ZuAudioInserts::kNoFx);
    EXPECT_EQ(channel()->insertRack()->findPlugin(0), nullptr);
    EXPECT_TRUE(channel()->inserts().isEmpty());
    EXPECT_FLOAT_EQ(rendered(channel()), dry);
    EXPECT_TRUE(m_plugins->livePlugins().isEmpty());
    unfeed(channel());
}

// Opening and closing an insert's editor (from the menu or on the screen)
// leaves the project unmodified, so closing the main window with an editor
// open asks nothing (and closes the editor). A plug-in choice of the same
// menu marks the project modified.
TEST_F(StandAloneInsertsTest, AnEditorsLookLeavesTheProjectUnmodified)
{
    ASSERT_NE(XServerEnvironment::application(), nullptr);
    const QString file = m_dir.filePath(QStringLiteral("looked.mediaprj"));
    ZuMediaProject* project = openSavedProjectWithGain(file);
    ASSERT_NE(project, nullptr);
    ZuAudioInserts* rack = channel()->insertRack();

    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    ASSERT_TRUE(rack->isEditorOpen(0));
    EXPECT_FALSE(project->isModified());
    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    EXPECT_FALSE(rack->isEditorOpen(0));
    EXPECT_FALSE(project->isModified());
    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    ASSERT_NE(editorWindow(0), nullptr);
    editorWindow(0)->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rack->isEditorOpen(0));
    EXPECT_FALSE(project->isModified());

    choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
    ASSERT_TRUE(rack->isEditorOpen(0));
    {
        const int boxes = shownBoxes().size();
        ZuMainWindowEnding ending(m_view.get());
        EXPECT_TRUE(m_view->close());
        EXPECT_EQ(shownBoxes().size(), boxes) << "no question";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(editorWindow(0), nullptr) << "the editor closed with the window";
    }

    ZuMediaProject* chosen = openSavedProjectWithGain(m_dir.filePath(QStringLiteral("chosen.mediaprj")));
    ASSERT_NE(chosen, nullptr);
    choose(channel(), 1, kGainItem);
    ASSERT_NE(channel()->insertRack()->findPlugin(1), nullptr);
    EXPECT_TRUE(chosen->isModified());
}

// Closing the main window with an insert's editor open, inside the running
// event loop as the program does: once the question "Save changes to
// project %1?" is answered Yes or No, the editor window closes through its
// slot (its switch off) while the loop still runs, and the loop ends. Cancel
// keeps the main window and the editor open, the project modified and its
// file as it was. The question comes once.
TEST_F(StandAloneInsertsTest, ClosingTheWindowWithAnEditorOpenEndsTheLoopOnceAnswered)
{
    ASSERT_NE(XServerEnvironment::application(), nullptr);
    constexpr int kKeptOpen = 2;
    constexpr int kTimedOut = 3;
    struct Case
    {
        const char* name;
        int answer;
        bool ends;
        bool writes;
    };
    const Case cases[] = {
        {"Yes", QMessageBox::Yes, true, true},
        {"No", QMessageBox::No, true, false},
        {"Cancel", QMessageBox::Cancel, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = m_dir.filePath(QStringLiteral("closing%1.mediaprj").arg(++n));
        ZuMediaProject* project = openSavedProjectWithGain(file);
        ASSERT_NE(project, nullptr);
        choose(channel(), 0, ZuAudioInsertsMenu::kEditorText);
        QPointer<QWidget> editor = editorWindow(0);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        ZuAudioInserts* rack = channel()->insertRack();
        project->createTrack(ZuMediaTrack::kVideo, nullptr, 0);
        ASSERT_TRUE(project->isModified());
        const QByteArray before = orvanta::test::readFile(file);

        ZuMainWindowEnding ending(m_view.get());
        const int boxes = shownBoxes().size();
        answerNextBox(c.answer);
        // What the loop's last window closing found of the editor.
        bool lastClosed = false;
        bool editorOpenAtLast = true;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] {
                lastClosed = true;
                editorOpenAtLast = rack->isEditorOpen(0) || (editor && editor->isVisible());
            });
        bool keptMain = false;
        bool keptEditor = false;
        // The user's click on the window's close button, from the loop.
        QTimer::singleShot(0, m_view.get(), [&] {
            m_view->close();
            if (!c.ends) {
                keptMain = m_view->isVisible();
                keptEditor = rack->isEditorOpen(0) && editor && editor->isVisible();
                QCoreApplication::exit(kKeptOpen);
            }
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
        watchdog.start(kWaitMs);
        const int result = QApplication::exec();
        watchdog.stop();
        QObject::disconnect(watch);

        ASSERT_EQ(shownBoxes().size(), boxes + 1) << "the question, once";
        EXPECT_EQ(shownBoxes().at(boxes).text, QStringLiteral("Save changes to project %1?").arg(project->nodeName()));
        EXPECT_EQ(orvanta::test::readFile(file) != before, c.writes);
        if (c.ends) {
            EXPECT_EQ(result, 0) << "the loop ended";
            EXPECT_TRUE(lastClosed);
            EXPECT_FALSE(editorOpenAtLast) << "the editor closed before the loop ended";
            EXPECT_TRUE(editor.isNull()) << "and was deleted";
            EXPECT_EQ(rack->valueByName(QStringLiteral("InsertEdit1"))->value(), 0.0);
        } else {
            EXPECT_EQ(result, kKeptOpen);
            EXPECT_TRUE(keptMain);
            EXPECT_TRUE(keptEditor);
            EXPECT_TRUE(project->isModified());
            EXPECT_EQ(handler()->currentProject(), project);
        }
        EXPECT_EQ(orvanta::test::pendingBoxAnswers(), 0);
        m_view.reset();
    }
}

} // namespace
