// The shell's pages: the main window logged out (log-in and password
// pages), logged in, with a project in the workspace, and inside a host.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covabaseplugview.h"
#include "cova/shell/covaloginview.h"
#include "cova/shell/covapasswordview.h"
#include "cova/shell/covaprocessextension.h"
#include "cova/shell/covaworkspace.h"
#include "cova/shell/createmainview.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zuguimovie.h"

#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
// Tab indices count from 0. kWorkspaceTab serves both the page builder and its probe, so the tab
// opened and the tab checked stay the same.
constexpr int kProfileTab = 0;
constexpr int kWorkspaceTab = 3;

// Null when the view has no process object. The result is borrowed from the process and is used
// only while the view lives.
ZuMediaProjectClient* clientOf(CovaBasePlugView* view)
{
    CovaBaseProcess* process = view->processObject();
    return process ? process->client() : nullptr;
}

// The stand-alone main view, as the program makes it.
CovaBasePlugView* standAloneView()
{
    // The mode is process-wide and extensionView changes it, so it is set again for each
    // stand-alone view, before the view is made.
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    return static_cast<CovaBasePlugView*>(createMainView(nullptr));
}

// The teardown holds the bare pointer, and copies of the scene share it, so it must run once only.
SnapshotScene sceneOf(CovaBasePlugView* view)
{
    return {view, [view] { delete view; }};
}

SnapshotScene loginPage()
{
    return sceneOf(standAloneView());
}

SnapshotScene passwordPage()
{
    CovaBasePlugView* view = standAloneView();
    // The password page has no builder of its own: it is reached through the log-in view's own
    // click handler.
    if (CovaLoginView* login = view->loginView())
        login->forgetPasswordClicked();
    return sceneOf(view);
}

SnapshotScene loggedInView()
{
    CovaBasePlugView* view = standAloneView();
    // A failed log-in is recorded without leaving the function, so the caller still gets a scene
    // it can take down.
    EXPECT_TRUE(logIn(clientOf(view), kAlice));
    return sceneOf(view);
}

SnapshotScene workspacePage()
{
    // The scene is reused with the teardown it already has, so nothing here deletes the view a
    // second time.
    SnapshotScene scene = loggedInView();
    auto* view = static_cast<CovaBasePlugView*>(scene.widget);
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->setProject(new ZuMediaProject);
    view->tabStrip()->setCurrentIndex(kWorkspaceTab);
    if (QGuiValue* mixer = view->workspace()->valueById(CovaWorkspace::kMixerValueId))
        mixer->setValue(1.0);
    return scene;
}

// alice's own profile with the seeded city, beside her account.
SnapshotScene profilePage()
{
    SnapshotScene scene = loggedInView();
    static_cast<CovaBasePlugView*>(scene.widget)->tabStrip()->setCurrentIndex(kProfileTab);
    return scene;
}

// Inside a host: the view shows a process object the host side owns.
SnapshotScene extensionView()
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
    CovaProcessExtension* process = createProcessExtension(nullptr);
    // An empty scene has neither widget nor teardown; the harness reports it as a page that was
    // not built.
    if (!process)
        return {};
    process->mediaProjectClient();
    process->createMessageCenter();
    EXPECT_TRUE(logIn(process->client(), kAlice));
    auto* view = static_cast<CovaBasePlugView*>(createMainView(process));
    // The view goes first because it shows the process object; only then is the process released.
    // The mode is put back last, after both have gone.
    return {view, [view, process] {
                delete view;
                process->release();
                ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
            }};
}

// These constants stand above kShellPages because the table copies them, and namespace-scope
// objects in one source file are initialised in order of definition.
const SnapshotProbe kBackground = imageProbe("background", {5, 5}, "bg.png", {5, 5});
const SnapshotProbe kStatusPanel = colorProbe("black status panel", {273, 686}, QColor(0, 0, 0));
const QColor kFieldFill(204, 204, 204);

// Tabs lie one pixel apart, and the selected look is the image's second frame, 28 rows down. With
// width 230 and index 3 the tab starts at x 16 + 3 * 231 = 709, so window pixel (719, 17) is
// compared with image pixel (10, 32).
SnapshotProbe selectedTab(const char* image, int tabWidth, int index)
{
    constexpr int kStripX = 16;
    constexpr int kStripY = 13;
    constexpr int kTabHeight = 28;
    constexpr QPoint kInside(10, 4);
    return imageProbe("selected tab", QPoint(kStripX + index * (tabWidth + 1), kStripY) + kInside, image,
                      kInside + QPoint(0, kTabHeight));
}

// Sums starting with 28 and 59 are offsets from the page's corner in the window: 28 + 200, 59 + 47
// is pixel (228, 106). "shell-projects" switches no tab, so its probe at index 1 also checks which
// tab is current after log-in.
const SnapshotRegistrar kShellPages({
    {"shell-login",
     loginPage,
     {kBackground, kStatusPanel, colorProbe("field fill", {680, 233}, kFieldFill)}},
    {"shell-password",
     passwordPage,
     {kBackground, kStatusPanel, colorProbe("field fill", {680, 215}, kFieldFill)}},
    {"shell-profile",
     profilePage,
     {kBackground, kStatusPanel, colorProbe("field fill", {28 + 200, 59 + 47}, kFieldFill),
      colorProbe("statistics frame", {28 + 504, 59 + 334}, QColor(48, 55, 62)),
      colorProbe("statistics border", {28 + 499, 59 + 184}, QColor(107, 114, 122))}},
    {"shell-projects", loggedInView, {kBackground, kStatusPanel, selectedTab("onoffbuttontab.png", 230, 1)}},
    {"shell-workspace",
     workspacePage,
     {kStatusPanel, selectedTab("onoffbuttontab.png", 230, kWorkspaceTab),
      colorProbe("workspace border", {28 + 484, 59 + 615}, QColor(107, 114, 122)),
      // The editing panel's "Undo" below the transport row (28 high, 4 apart).
      imageProbe("editing panel's Undo", {28 + 40 + 15, 59 + 32 + 2 + 15}, "cova_undo.png", {15, 15})}},
    {"shell-extension",
     extensionView,
     {kBackground, kStatusPanel, selectedTab("onoffbuttontabextension.png", 308, 1)}},
});

} // namespace
} // namespace orvanta::test
