#include "snapshots/snapshotpage.h"

namespace orvanta::test {

std::vector<SnapshotPage>& snapshotPages()
{
    static std::vector<SnapshotPage> pages;
    return pages;
}

SnapshotProbe colorProbe(const char* what, const QPoint& at, const QColor& color)
{
    return {what, at, color, nullptr, QPoint()};
}

SnapshotProbe imageProbe(const char* what, const QPoint& at, const char* image, const QPoint& imageAt)
{
    return {what, at, QColor(), image, imageAt};
}

SnapshotRegistrar::SnapshotRegistrar(std::vector<SnapshotPage> pages)
{
    for (SnapshotPage& page : pages)
        snapshotPages().push_back(std::move(page));
}

} // namespace orvanta::test
