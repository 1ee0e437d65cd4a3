/*
 * Lays out the user page under a toolbar image and switches it between its logged-out and
 * logged-in forms. The constructor places the parts from the measured toolbar, switch and header
 * sizes, so the order in which they are made matters. It starts with the account view hidden and
 * user 0 shown; loginChanged then swaps the register and account views and gives the header and
 * the profile the same user id.
 */
#include "cova/shell/covausertabview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/zuguipanel.h"
#include "cova/shell/covaaccountview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covaregisterview.h"
#include "cova/shell/covauserheaderview.h"
#include "cova/shell/covauserprofileview.h"
#include "framework/imagepath.h"
#include "views/zuguimovie.h"

namespace {

const QString kUserTabToolbar = QStringLiteral("toolbar.png");
const QString kUserTabSkin = QStringLiteral("loxskin1.xml");
const QString kUserTabPanel = QStringLiteral("usertoolbox");
constexpr QSize kUserTabSwitchSize(200, 20);
constexpr int kUserTabGap = 4;
// The account panel starts below the switch: its height and 6 pixels.
constexpr int kUserTabPanelTop = 26;
constexpr int kUserTabPanelShrink = 20 + 2;

} // namespace

CovaUserTabView::CovaUserTabView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    auto* toolbar = new QGuiImage(this, imagePath(kUserTabToolbar));
    toolbar->move(0, 0);
    const int t = toolbar->height();
    m_toolStrip = new ZuGuiPanel(client, toolbar);
    m_toolStrip->buildFromFile(imagePath(kUserTabSkin), kUserTabPanel, true);
    m_toolStrip->setFixedSize(toolbar->size());
    m_toolStrip->move(0, 0);

    // Without a client the switch gets no value and no register view is made, so m_registerView
    // stays null and loginChanged has to test it.
    QGuiValue* mode = client ? client->valueById(ZuMediaProjectClient::kMe) : nullptr;
    m_tabSwitch = createTabSwitch(this, {tr("Login"), tr("Register")}, mode, t + kUserTabGap);
    const int m = m_tabSwitch->width();

    if (client) {
        m_registerView = new CovaRegisterView(this, client);
        m_registerView->setFixedSize(kUserTabSwitchSize.width(), m_registerView->height() - kUserTabPanelShrink);
        m_registerView->move(0, t + kUserTabPanelTop);
        connect(m_tabSwitch, &ZuGuiMovie::indexChanged, m_registerView, &CovaRegisterView::setMode);
    }

    m_accountView = new CovaAccountView(this, client);
    m_accountView->move(0, t + kUserTabGap);
    m_accountView->hide();

    m_headerView = new CovaUserHeaderView(this, client, 0);
    m_headerView->move(m + kUserTabGap, t + kUserTabGap);
    m_profileView = new CovaUserProfileView(this, client, 0);
    // The header sits kUserTabGap below the toolbar, so this places the profile directly under it:
    // with t 40 and a header 30 high, the header covers 44 to 73 and the profile starts at 74.
    m_profileView->move(m + kUserTabGap, t + m_headerView->height() + kUserTabGap);
    m_headerView->setEditable(false);

    if (client)
        connect(client, &ZuMediaProjectClient::loginChanged, this, &CovaUserTabView::loginChanged);
}

void CovaUserTabView::loginChanged()
{
    const bool loggedIn = m_client && m_client->isLoggedIn();
    if (m_registerView)
        m_registerView->setVisible(!loggedIn);
    m_accountView->setVisible(loggedIn);
    const quint64 id = loggedIn ? m_client->userId() : 0;
    m_headerView->showUser(id);
    m_profileView->setUserId(id);
}

void CovaUserTabView::hide()
{
    QWidget::hide();
}
