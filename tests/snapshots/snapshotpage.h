#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// One page of the snapshot harness: how to build it, and which pixels of
// its picture must show which colour.
namespace orvanta::test {

// A pixel of the page and its colour: given, or that of a resource image
// at a point of its own.
struct SnapshotProbe
{
    const char* what;
    QPoint at;
    QColor color;
    const char* image;
    QPoint imageAt;
};

SnapshotProbe colorProbe(const char* what, const QPoint& at, const QColor& color);
SnapshotProbe imageProbe(const char* what, const QPoint& at, const char* image, const QPoint& imageAt);

// A built page: the widget drawn, and what takes it down again before the
// next page is built.
struct SnapshotScene
{
    QWidget* widget = nullptr;
    std::function<void()> teardown;
};

struct SnapshotPage
{
    const char* name;
    std::function<SnapshotScene()> build;
    std::vector<SnapshotProbe> probes;
};

// Writes a 16-bit mono sine WAV of the seconds at the frequency; false
// when it could not.
bool writeSineWave(const QString& path, double seconds, double frequency);

// Every registered page, in the order of registration.
std::vector<SnapshotPage>& snapshotPages();

// Registers a folder's table of pages at start-up.
struct SnapshotRegistrar
{
    explicit SnapshotRegistrar(std::vector<SnapshotPage> pages);
};

} // namespace orvanta::test
