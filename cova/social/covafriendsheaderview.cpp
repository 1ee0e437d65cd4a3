/*
 * Draws the three fixed titles of the friends list's header, each between its own pair of column
 * edges.
 */
#include "cova/social/covafriendsheaderview.h"

#include "cova/social/covafriendrows.h"

namespace {
// Column edges of the titles, matching the row texts below them.
constexpr int kFriendsHeaderNameLeft = 12;
constexpr int kFriendsHeaderNameRight = 211;
constexpr int kFriendsHeaderSkillsLeft = 250;
constexpr int kFriendsHeaderSkillsRight = 499;
constexpr int kFriendsHeaderBandLeft = 500;
constexpr int kFriendsHeaderBandRight = 749;
} // namespace

CovaFriendsHeaderView::~CovaFriendsHeaderView() = default;

void CovaFriendsHeaderView::paintSectionText(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The index plays no part: a section shows all three titles at once, which suits a list whose
    // rows paint their text columns inside a single model column.
    Q_UNUSED(logicalIndex)
    if (!painter || !model())
        return;
    drawHeaderTitle(painter, rect, tr("Userame"), kFriendsHeaderNameLeft, kFriendsHeaderNameRight);
    drawHeaderTitle(painter, rect, tr("Instruments/Skills"), kFriendsHeaderSkillsLeft, kFriendsHeaderSkillsRight);
    drawHeaderTitle(painter, rect, tr("Band/City"), kFriendsHeaderBandLeft, kFriendsHeaderBandRight);
}
