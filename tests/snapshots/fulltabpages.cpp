// The full-tab layout of the stand-alone window: the user page logged out
// and logged in, the tracks page with a project of alice's tracks, and the
// frame on its project page.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covabaseplugview.h"
#include "cova/shell/covabaseprocess.h"
#include "cova/shell/covaloginview.h"
#include "cova/shell/covapasswordview.h"
#include "cova/shell/covaplugview.h"
#include "cova/shell/covaregisteringview.h"
#include "cova/shell/covatoolbarplayeraudiodevicehandle.h"
#include "cova/shell/covatoolbarplayertempoviewhandle.h"
#include "cova/shell/covatoolbarplayervumeter.h"
#include "cova/shell/covausertabview.h"
#include "cova/shell/createmainview.h"
#include "framework/zuapplicationbase.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "framework/qguivalue.h"
#include "controls/zuqlineedit.h"
#include "views/zuguimovie.h"

#include <QColor>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

// Builds the main window in several states and registers each with its probes. Most scenes start
// from fullTabView(), which sets the application mode, makes the view and may log alice in; the
// scene then picks a tab or fills a page and returns through sceneOf(), whose clean-up deletes the
// view. The tool bar scene needs no window and puts its widgets on a bare one. The application
// mode is global state, so it is set before a view is constructed.
const QString kAlice = QLatin1String(CloudSession::kAlice);
// Positions in the view's tab strip; they have to follow any change in the order of the tabs.
constexpr int kProjectTab = 1;
constexpr int kTracksTab = 6;
// The height has to reach past the status row, whose probes read y 750 and 755.
constexpr QSize kFullTabSize(1024, 770);
// Used both to place the meter and to compute its probe points, so the two move together.
constexpr QPoint kMeterAt(270, 9);
const QColor kMeterBar(124, 156, 192);

CovaBasePlugView* fullTabView(bool loggedIn)
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = new CovaPlugView(nullptr, false);
    CovaBaseProcess* process = view->processObject();
    if (loggedIn) {
        // A failed log-in, or a view without a process object, is recorded but does not stop the
        // scene: the view is still returned, so the caller never has to test for null.
        EXPECT_TRUE(process && logIn(process->client(), kAlice));
    }
    return view;
}

SnapshotScene sceneOf(CovaBasePlugView* view)
{
    // The scene owns the view, which has no parent to delete it.
    return {view, [view] { delete view; }};
}

SnapshotScene userPageLoggedOut()
{
    return sceneOf(fullTabView(false));
}

SnapshotScene userPageLoggedIn()
{
    return sceneOf(fullTabView(true));
}

SnapshotScene framePage()
{
    CovaBasePlugView* view = fullTabView(true);
    view->tabStrip()->setCurrentIndex(kProjectTab);
    // The status row lies below the window's usual height.
    view->setMinimumSize(kFullTabSize);
    view->resize(kFullTabSize);
    return sceneOf(view);
}

// The account-creation page in the log-in page's place, with a name typed.
SnapshotScene registeringPage()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = static_cast<CovaBasePlugView*>(createMainView(nullptr));
    if (CovaLoginView* login = view->loginView()) {
        // Made a sibling of the log-in page, so that it lies in the same parent and is deleted
        // along with it.
        auto* page = new CovaRegisteringView(login->parentWidget(), view->processObject()->client());
        login->setRegisteringView(page);
        page->nameField()->setText(QStringLiteral("carol"));
        // Both calls are needed for the swap: the new page is shown explicitly, and the log-in
        // page is hidden so that it does not appear alongside it.
        page->show();
        login->hide();
    }
    return sceneOf(view);
}

// The user page in its "Register" mode.
SnapshotScene registerModePage()
{
    CovaBasePlugView* view = fullTabView(false);
    // value(0) gives null when there are no pages, and the cast gives null for a page of another
    // type; in both cases the switch is left alone.
    if (auto* page = qobject_cast<CovaUserTabView*>(view->pages().value(0)))
        page->tabSwitch()->setCurrentIndex(1);
    return sceneOf(view);
}

// The compact player tool bar's three widgets in a row: tempo, device
// and a meter at full scale left and -20 dB right.
SnapshotScene playerToolbar()
{
    // Parent of the widgets below, so the clean-up needs to delete nothing else.
    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background-color: rgb(37, 40, 45);"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* device = new QGuiValue(1, bar);
    device->setText(QStringLiteral("Software Out"));
    auto* left = new QGuiValue(2, bar);
    auto* right = new QGuiValue(3, bar);
    (new CovaToolbarPlayerTempoViewHandle(bar))->move(5, 9);
    (new CovaToolbarPlayerAudioDeviceHandle(bar, device))->move(95, 9);
    (new CovaToolbarPlayerVuMeter(bar, left, right))->move(kMeterAt);
    // The levels are linear: 1.0 is full scale, and 0.1 is 20 * log10(0.1) = -20 dB. They are set
    // once the meter exists. The right bar should therefore be dark at y 9 + 3 = 12, where the
    // left one is lit, and lit at 9 + 19 = 28.
    left->setValue(1.0);
    right->setValue(0.1);
    bar->resize(300, 40);
    return {bar, [bar] { delete bar; }};
}

// alice's guitar (synchronised) and keys (left out), and bob's bass.
SnapshotScene tracksPage()
{
    CovaBasePlugView* view = fullTabView(true);
    // The handler is fetched after the view has been made. Without one the tab is still opened,
    // but with no tracks added.
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance()) {
        auto* project = new ZuMediaProject;
        struct Track
        {
            int kind;
            const char* name;
            const char* owner;
            bool excluded;
            QColor color;
        } tracks[] = {
            {ZuMediaTrack::kAudio, "Guitar", CloudSession::kAlice, false, QColor(230, 160, 60)},
            {ZuMediaTrack::kMidi, "Keys", CloudSession::kAlice, true, QColor(120, 200, 120)},
            {ZuMediaTrack::kAudio, "Bass", CloudSession::kBob, false, QColor(200, 120, 200)},
        };
        for (const Track& t : tracks) {
            ZuMediaTrack* track = project->createTrack(t.kind, nullptr, 0);
            track->setName(QLatin1String(t.name));
            track->claimOwner(QLatin1String(t.owner), 0);
            track->setColor(t.color);
            // Marks "Keys" as left out, the state that the probe on the track's switch looks for.
            track->setExcluded(t.excluded);
        }
        // Handed over once the tracks are complete and before the tab is opened, so the page never
        // shows a half-filled project.
        handler->setProject(project);
    }
    view->tabStrip()->setCurrentIndex(kTracksTab);
    return sceneOf(view);
}

const SnapshotProbe kFullTabBackground = imageProbe("background", {5, 5}, "bg1.png", {5, 5});
// The strip's corner is at (12, 51), so page point (412, 61) shows picture point (400, 10).
const SnapshotProbe kToolStrip = imageProbe("tool strip", {12 + 400, 51 + 10}, "toolbar.png", {400, 10});

const QColor kSelectedTab(85, 103, 124);
// The frame page probes the same point for the unselected colour, since another tab is chosen
// there.
const SnapshotProbe kUserTab = colorProbe("selected tab", {30, 26}, kSelectedTab);
// The fields' rgba(0, 0, 0, 100) over the panel.
const SnapshotProbe kNameField = colorProbe("dark name field", {100, 150}, QColor(22, 24, 27));

// The probes named above must stay above: objects at namespace scope are constructed in the order
// they are written, and this one copies them. The dark fields' colour follows from the panel's
// (37, 40, 45) under black at alpha 100, which keeps 155/255 of each channel: 37 becomes 22, 40
// becomes 24 and 45 becomes 27. A new panel colour therefore changes those probes as well.
const SnapshotRegistrar kFullTabPages({
    {"shell-user-tab", userPageLoggedOut, {kFullTabBackground, kToolStrip, kUserTab, kNameField}},
    {"shell-user-tab-logged-in", userPageLoggedIn, {kFullTabBackground, kToolStrip, kUserTab,
     colorProbe("account panel", {100, 300}, QColor(37, 40, 45)),
     colorProbe("header player frame", {473, 118}, QColor(128, 240, 240))}},
    {"shell-tracks", tracksPage, {kFullTabBackground, kToolStrip, colorProbe("tracks tab", {950, 26}, kSelectedTab),
      imageProbe("left-out track's switch", {28, 139}, "buddyonline.png", {8, 8})}},
    {"shell-registering", registeringPage, {colorProbe("dark name field", {600, 180}, QColor(24, 27, 30))}},
    {"shell-user-tab-register", registerModePage, {kFullTabBackground, kNameField,
     colorProbe("dark e-mail field", {100, 330}, QColor(22, 24, 27))}},
    {"shell-player-toolbar", playerToolbar,
     {colorProbe("left level at full scale", kMeterAt + QPoint(2, 3), kMeterBar),
      colorProbe("right level above -20 dB", kMeterAt + QPoint(9, 3), QColor(20, 20, 20)),
      colorProbe("right level below -20 dB", kMeterAt + QPoint(9, 19), kMeterBar)}},
    {"shell-full-tab", framePage, {kFullTabBackground, colorProbe("project tab", {200, 26}, kSelectedTab),
     colorProbe("unselected tab", {30, 26}, QColor(48, 54, 60)),
     imageProbe("busy light", {170, 750}, "serverBusy.png", {2, 2}),
     colorProbe("progress bar", {210, 755}, QColor(60, 60, 60))}},
});

} // namespace
} // namespace orvanta::test
