/*
 * Puts the profile editor and the account information side by side; both are child widgets, so Qt
 * deletes them with the page.
 */
#include "cova/shell/covaprofileview.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covaprofileuserstatsview.h"
#include "cova/shell/covaprofileuserview.h"

namespace {

// Each half keeps this far from the page's middle.
constexpr int kProfilePageHalfGap = 15;

} // namespace

CovaProfileView::CovaProfileView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : QWidget(parent)
    , m_client(client)
{
    setFixedSize(width, height);
    // With width 800 each half is 385 wide: the editor ends at 385, the account part starts at
    // 415.
    const int halfWidth = width / 2 - kProfilePageHalfGap;
    m_userView = new CovaProfileUserView(this, client, halfWidth, height);
    m_userView->move(0, 0);
    m_statsView = new CovaProfileUserStatsView(this, client, halfWidth, height);
    m_statsView->move(width / 2 + kProfilePageHalfGap, 0);
}

void CovaProfileView::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}
