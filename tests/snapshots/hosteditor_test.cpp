// The editor view in a host window of the simulated host, offscreen: the
// module's main view covers 1024 x 730 at the window's top-left corner and
// the host's own fill shows around it. Writes build/snapshots/host-editor.png.
#include "host/componentfixture.h"

#include "cova/shell/covaextensionmenuclient.h"
#include "cova/shell/covaprocessextension.h"
#include "framework/zumox3window.h"
#include "host/component/zumox3componentinstance.h"
#include "simhost/simwindow.h"
#include "simhost/simwindowservice.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <memory>

namespace {

constexpr int kHostWidth = 1200;
constexpr int kHostHeight = 820;
const QColor kHostFill(40, 120, 60);

using HostEditorSnapshot = ComponentFixture;

TEST_F(HostEditorSnapshot, TheEditorCoversTheWindowsTopLeft1024x730)
{
    ASSERT_EQ(initialize(), Tarvik::kResultOk);
    // The cloud client and message centre the process object's full set-up
    // makes; without them the main view has no pages.
    CovaProcessExtension* process = m_instance->processObject();
    ASSERT_NE(process, nullptr);
    process->mediaProjectClient();
    process->createMessageCenter();
    std::unique_ptr<QWidget> hostWidget;
    m_host->windowService()->setParentMaker([&hostWidget](SimHost::SimWindow*, int, int) -> void* {
        hostWidget = std::make_unique<QWidget>();
        hostWidget->resize(kHostWidth, kHostHeight);
        QPalette palette = hostWidget->palette();
        palette.setColor(QPalette::Window, kHostFill);
        hostWidget->setPalette(palette);
        hostWidget->setAutoFillBackground(true);
        return reinterpret_cast<void*>(quintptr(hostWidget->winId()));
    });
    ZuMox3Window* window =
        m_instance->openSizableWindow(QLatin1String(kEditorCovaViewName), QStringLiteral("Orvanta"), {1024, 730});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(hostWidget);
    const QList<QWidget*> children = hostWidget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 1) << "the embedded main view";
    QWidget* mainView = children.first();
    EXPECT_EQ(mainView->geometry(), QRect(0, 0, 1024, 730));

    hostWidget->show();
    const QImage picture = hostWidget->grab().toImage();
    const QImage own = mainView->grab().toImage();
    const QString folder = orvanta::test::buildDir() + QStringLiteral("/snapshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/host-editor.png")));

    // Inside: the main view's own pixels, corners included.
    for (const QPoint& p : {QPoint(2, 2), QPoint(1021, 2), QPoint(2, 727), QPoint(1021, 727), QPoint(512, 365)})
        EXPECT_EQ(picture.pixelColor(p), own.pixelColor(p)) << p.x() << "," << p.y();
    EXPECT_NE(own.pixelColor(2, 727), kHostFill);
    // Outside: the host's fill.
    for (const QPoint& p : {QPoint(1024, 0), QPoint(1190, 400), QPoint(0, 730), QPoint(600, 810)})
        EXPECT_EQ(picture.pixelColor(p), kHostFill) << p.x() << "," << p.y();

    for (SimHost::SimWindow* hostWindow : m_host->windowService()->windows())
        m_host->windowService()->close(hostWindow);
    EXPECT_TRUE(m_instance->windows().isEmpty());
    EXPECT_EQ(terminate(), Tarvik::kResultOk);
    hostWidget.reset();
}

} // namespace
