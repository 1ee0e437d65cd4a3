// A real plug-in editor on a private X server: the instrument test module's
// editor, reached through its factory by hand, shown in a plug-in window.
// Its X window sits under the widget's and follows the plug-in's request.
#include "plugins/host/iplugeditcontroller.h"
#include "plugins/host/zuaudiopluginwindow.h"
#include "plugins/host/zumox3pluginview.h"
#include "plugins/mox/moxclasses.h"
#include "moxtestlog.h"
#include "moxtestmodule.h"
#include "support/testenv.h"
#include "support/testwait.h"
#include "support/xserverenvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <memory>

using namespace Tarvik;
using orvanta::test::MoxTestLog;
using orvanta::test::MoxTestModule;
using orvanta::test::TestXServer;
using orvanta::test::XServerEnvironment;

// The X server must run before the application is made.
extern "C" bool orvantaTestWithoutApplication()
{
    return true;
}

namespace {

// The initializer runs before main, which registers the environment ahead of the test run;
// GoogleTest then owns and deletes it. The variable only exists to make that call happen.
const ::testing::Environment* const kXServer =
    ::testing::AddGlobalTestEnvironment(new orvanta::test::XServerEnvironment("plugins_host_plugineditorx11_test"));

// Drops the alpha byte, so a grabbed pixel and a colour constant compare by red, green and blue
// alone.
QRgb colorAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & RGB_MASK;
}

constexpr QRgb kEditorColor = MoxClasses::kEditorColor;

} // namespace

// Builds the chain by hand: factory, controller, view, widget, window. It then checks the nesting
// on the server, window over widget over editor, before and after a resize, and takes everything
// down in reverse.
TEST(PluginEditorX11, TheInstrumentsEditorSitsInTheWindowAndFollowsItsRequest)
{
    ASSERT_NE(XServerEnvironment::application(), nullptr);
    TestXServer& server = *XServerEnvironment::server();
    // Made before the module is loaded, so the log path is in the environment from the module's
    // first call; it is also destroyed after the module.
    MoxTestLog log;
    MoxTestModule module(QStringLiteral("instrument"));
    ASSERT_TRUE(module.isLoaded()) << module.error().toStdString();
    ASSERT_TRUE(module.initDll());
    IPlugFactory* factory = module.factory();
    auto* controller = module.create<Mox::IPlugEditController>(factory, MoxClasses::kInstrumentController);
    // create() answers null for a null factory too, so this one check covers both.
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);

    auto* widget = new ZuMox3PluginView(view);
    view->release(); // the widget holds the view now
    auto window = std::make_unique<ZuAudioPluginWindow>(widget, nullptr, 0, true);
    window->setWindowTitle(QStringLiteral("Mox Instrument"));
    window->show();
    // winId() makes Qt create a native window if there is none yet. The widget needs one of its
    // own, since the editor's X window is looked for among its children.
    const unsigned long windowId = window->winId();
    const unsigned long widgetId = widget->winId();
    // Gives 0, which is no window, unless the widget has exactly one child window.
    const auto editorWindow = [&]() -> unsigned long {
        const QList<unsigned long> children = server.children(widgetId);
        return children.size() == 1 ? children.first() : 0;
    };
    // True once both windows are viewable, have the size and show the editor's colour. For 400 by
    // 300 it reads pixels (200, 150) and (399, 299); the far corner fails while the editor is not
    // yet painted to its full size. The image size is compared first, so no pixel outside it is
    // read.
    const auto shows = [&](const QSize& size) {
        const unsigned long editor = editorWindow();
        if (!editor || !server.isViewable(windowId) || !server.isViewable(editor)
            || server.geometry(windowId).size() != size || server.geometry(editor).size() != size)
            return false;
        const QImage image = server.grab(windowId);
        return image.size() == size && colorAt(image, size.width() / 2, size.height() / 2) == kEditorColor
               && colorAt(image, size.width() - 1, size.height() - 1) == kEditorColor;
    };

    // Mapping and painting pass through the X server and take time, so the state is polled.
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return shows(QSize(400, 300)); }));
    EXPECT_EQ(server.parentOf(editorWindow()), widgetId);
    EXPECT_EQ(server.parentOf(widgetId), windowId);
    EXPECT_EQ(server.geometry(editorWindow()), QRect(0, 0, 400, 300));
    // The handle the plug-in was given is the id of the widget's child window, not the widget's
    // own.
    EXPECT_TRUE(log.contains(QStringLiteral("view.attached HWND %1").arg(editorWindow())));

    // The plug-in asks for more room; widget, window and editor follow.
    auto requestResize = reinterpret_cast<MoxClasses::RequestResizeHook>(module.symbol(MoxClasses::kRequestResizeHook));
    ASSERT_NE(requestResize, nullptr);
    EXPECT_EQ(requestResize(MoxClasses::kEditorRequestWidth, MoxClasses::kEditorRequestHeight), kResultOk);
    // Expected as soon as the request returns, without waiting: the view must get its new
    // rectangle during the call. The windows on the server may take longer and are polled next.
    EXPECT_TRUE(log.contains(QStringLiteral("view.setRect 0 0 500 350")));
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return shows(QSize(500, 350)); }));
    EXPECT_EQ(window->size(), QSize(500, 350));

    const QImage grab = server.grab(windowId);
    const QString folder = orvanta::test::buildDir() + QStringLiteral("/snapshots");
    // QImage::save does not create missing folders.
    QDir().mkpath(folder);
    EXPECT_TRUE(grab.save(folder + QStringLiteral("/plugin-editor.png")));
    // The centre and the four corner pixels of 500 by 350, the last ones being 499 and 349. The
    // three corners other than (0, 0) lie outside the old 400 by 300.
    for (const QPoint& probe : {QPoint(250, 175), QPoint(0, 0), QPoint(499, 0), QPoint(0, 349), QPoint(499, 349)}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(probe.x()).arg(probe.y()).toStdString());
        EXPECT_EQ(colorAt(grab, probe.x(), probe.y()), kEditorColor);
    }

    // Closing the window takes the editor out of it and gives the view up.
    window.reset();
    EXPECT_TRUE(log.contains(QStringLiteral("view.removed")));
    // The test gave up its own reference once the widget was made, so the widget's must be the
    // last one for the view to be deleted here.
    EXPECT_TRUE(log.contains(QStringLiteral("view.deleted")));
    EXPECT_EQ(controller->terminate(), kResultOk);
    // Objects from the module go before it is unloaded at the end of the scope, because their code
    // lives in it.
    controller->release();
    factory->release();
}

TEST(PluginEditorX11, TheServerShowsAForeignClientsWindow)
{
    // A window of another client, as a host's would be: our helpers see it.
    TestXServer& server = *XServerEnvironment::server();
    // Three different components, so red and blue swapped in the grab would show.
    const QColor fill(0x80, 0x40, 0x20);
    const unsigned long host = server.createForeignWindow(QRect(30, 40, 64, 48), fill);
    ASSERT_NE(host, 0UL);
    EXPECT_TRUE(server.isViewable(host));
    EXPECT_EQ(server.geometry(host), QRect(30, 40, 64, 48));
    EXPECT_TRUE(server.children(host).isEmpty());
    const QImage image = server.grab(host);
    ASSERT_EQ(image.size(), QSize(64, 48));
    // The centre of 64 by 48. QColor::rgb() sets alpha to 255, so it is masked like the pixel.
    EXPECT_EQ(colorAt(image, 32, 24), fill.rgb() & RGB_MASK);
}
