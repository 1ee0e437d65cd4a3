/*
 * Paints two column titles into a header section at fixed offsets, the same for whichever section
 * index is passed.
 */
#include "cova/social/covamessageheaderview.h"

#include "cova/social/covafriendrows.h"

namespace {
// Column edges of the titles, matching the row texts below them.
constexpr int kMessageHeaderNameLeft = 12;
constexpr int kMessageHeaderNameRight = 211;
constexpr int kMessageHeaderTextLeft = 250;
constexpr int kMessageHeaderTextRight = 499;
} // namespace

CovaMessageHeaderView::~CovaMessageHeaderView() = default;

void CovaMessageHeaderView::paintSectionText(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    Q_UNUSED(logicalIndex)
    if (!painter || !model())
        return;
    // The first title spans 12 to 211 and the second 250 to 499, which leaves a gap of 39 between
    // them.
    drawHeaderTitle(painter, rect, tr("Userame"), kMessageHeaderNameLeft, kMessageHeaderNameRight);
    drawHeaderTitle(painter, rect, tr("Date/Message"), kMessageHeaderTextLeft, kMessageHeaderTextRight);
}
