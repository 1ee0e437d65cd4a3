// Builds every registered page one after another against the core modules
// and the logged-in fixture's service, at pixel ratio 1, writes
// build/snapshots/<page>.png and checks the page's probes.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"
#include "support/testenv.h"

#include "app/zubasemodules.h"
#include "app/zustartuphooks.h"
#include "framework/imagepath.h"
#include "framework/zuapplicationbase.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

using namespace orvanta::test;

namespace {

// Allowed difference for each channel separately: an expected 204 accepts 201 to 207.
constexpr int kTolerance = 3;

// An invalid colour means that the image did not load or the point lies outside it. checkPage
// tests for that first, so a missing image is not mistaken for a wrong pixel.
QColor expectedColor(const SnapshotProbe& probe)
{
    if (!probe.image)
        return probe.color;
    const QImage image(imagePath(QLatin1String(probe.image)));
    if (image.isNull() || !image.rect().contains(probe.imageAt))
        return QColor();
    return QColor::fromRgba(image.pixel(probe.imageAt));
}

// Alpha is not compared, so an image probe should point at an opaque pixel.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& color)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()).toStdString();
}

// Saves the page's picture and checks its probes. A failed check ends this
// page's checks only: the caller still takes the page down.
void checkPage(const SnapshotPage& page, QWidget* widget, const QString& folder)
{
    widget->show();
    // Lets events already posted by building and showing the page take effect before the picture
    // is taken.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    // Probe points are image pixels; at ratio 2 the same point would fall on another part of the
    // page.
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(page.name) + QStringLiteral(".png")));
    for (const SnapshotProbe& probe : page.probes) {
        const QColor expected = expectedColor(probe);
        ASSERT_TRUE(expected.isValid()) << probe.what;
        ASSERT_TRUE(image.rect().contains(probe.at)) << probe.what;
        const QColor seen = QColor::fromRgb(image.pixel(probe.at));
        // A wrong colour does not stop the loop, so one run lists the mismatches of the later
        // probes too.
        EXPECT_TRUE(near(seen, expected, kTolerance))
            << probe.what << ": " << describe(seen) << " instead of " << describe(expected);
    }
}

class Snapshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->writeServiceKey());
        ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
        installStartupHooks();
        m_modules = new ZuBaseModules(nullptr);
        m_modules->initialise();
    }

    // Also runs when an assertion in SetUp fails, and m_modules is then still null. Shutting down
    // comes before the release, which gives up this fixture's hold on the object.
    void TearDown() override
    {
        if (m_modules) {
            m_modules->shutDown();
            m_modules->release();
        }
    }

    ZuBaseModules* m_modules = nullptr;
};

TEST_F(Snapshots, EveryPage)
{
    const QString folder = buildDir() + QStringLiteral("/snapshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(snapshotPages().empty());
    std::set<std::string> names;
    for (const SnapshotPage& page : snapshotPages()) {
        SCOPED_TRACE(page.name);
        // Pages of the same name would write the same PNG, the later one replacing the earlier.
        EXPECT_TRUE(names.insert(page.name).second) << "registered twice";
        SnapshotScene scene = page.build();
        if (scene.widget)
            checkPage(page, scene.widget, folder);
        else
            ADD_FAILURE() << "the page was not built";
        // One main view, and so one process object, at a time.
        if (scene.teardown)
            scene.teardown();
        // Events posted during the teardown are handled before the next page is built.
        QCoreApplication::processEvents();
    }
}

} // namespace
