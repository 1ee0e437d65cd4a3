// The buddies page against the local service, logged in as alice: the
// three-way switch drives the list through "Buddies", the project members
// tab opens with projectChanged, and the chosen user fills header and profile.
#include "support/cloudclienttest.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/qguitabmovie.h"
#include "controls/zuguipanel.h"
#include "controls/zuguitableview.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covauserheaderview.h"
#include "cova/shell/covauserprofileview.h"
#include "cova/social/covabuddiestabview.h"
#include "cova/social/covabuddylistview.h"
#include "framework/qguivalue.h"
#include "views/zutablemodel.h"
#include "views/zutableitem.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// Clicks the tab strip or sets the client's values, then checks that the list, header and profile
// follow. The fixture logs in before it builds the page, so the list starts with a user. The page
// borrows the client and is destroyed before the base fixture tears that down.
const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);

class BuddiesTabViewTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        ASSERT_TRUE(logIn(m_client.get(), kAlice));
        m_page = std::make_unique<CovaBuddiesTabView>(nullptr, m_client.get(), nullptr);
        // The layout test asks isVisible, which is true only when the page itself is shown.
        m_page->show();
    }

    void TearDown() override
    {
        m_page.reset();
        CloudClientTest::TearDown();
    }

    // A left click on the tab strip at x, half-way down.
    void clickTab(int x)
    {
        QGuiTabMovie* strip = m_page->tabStrip();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(x, strip->height() / 2));
    }

    std::unique_ptr<CovaBuddiesTabView> m_page;
};

TEST_F(BuddiesTabViewTest, TabsChooseTheListUntilTheMembersTabIsClosed)
{
    CovaBuddyListView* list = m_page->buddyList();
    ASSERT_NE(list, nullptr);
    QGuiValue* buddies = m_client->valueById(ZuMediaProjectClient::kBuddies);
    // Three tabs over 200 pixels.
    struct Case
    {
        const char* what;
        int x;
        bool open;
        int mode;
        bool ignored;
    };
    // Each tab is about 67 pixels wide, so 30, 100 and 170 fall into the first, second and third.
    // The cases share one page and must keep their order: each accepted click changes the tab left
    // by the case before, and the third tab stays open once opened.
    const Case cases[] = {
        {"second tab", 100, false, 1, false},
        {"first tab", 30, false, 0, false},
        {"second tab again", 100, false, 1, false},
        {"closed third tab", 170, false, 1, true},
        {"opened third tab", 170, true, 2, false},
        {"first tab after the third", 30, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.open)
            m_page->projectChanged(nullptr);
        // An ignored click must leave the client's value alone as well as the list's mode.
        const double before = buddies->value();
        clickTab(c.x);
        EXPECT_EQ(list->mode(), c.mode);
        EXPECT_EQ(buddies->value() == before, c.ignored);
    }
    EXPECT_TRUE(m_page->tabStrip()->disabledTabs().isEmpty());
}

TEST_F(BuddiesTabViewTest, TheChosenBuddyFillsHeaderAndProfile)
{
    // 0.34 lies in the second third of the range and brings up the user's own buddies.
    m_client->valueById(ZuMediaProjectClient::kBuddies)->setValue(0.34);
    CovaBuddyListView* list = m_page->buddyList();
    const QList<ZuTableItem*> rows = list->model()->columnItems(0);
    int row = -1;
    // Stays -1 when bob is not listed, which the assertion below turns into a clear failure.
    for (int i = 0; i < rows.size(); ++i)
        row = rows.at(i)->text() == kBob ? i : row;
    ASSERT_GE(row, 0);
    list->tableView()->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                         QItemSelectionModel::ClearAndSelect);
    const quint64 bob = quint64(m_session->userId(kBob));
    EXPECT_EQ(m_page->userHeader()->shownUser(), bob);
    EXPECT_EQ(m_page->userProfile()->userId(), bob);
    // Another user is shown, so the header must not offer its fields for editing.
    EXPECT_FALSE(m_page->userHeader()->isEditable());
}

TEST_F(BuddiesTabViewTest, ThePageLaysOutItsParts)
{
    // The tool strip image is 968 x 34 and holds the "buddies" panel.
    ZuGuiPanel* panel = m_page->toolPanel();
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 968, 34));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(m_page->tabStrip()->geometry(), QRect(0, 38, 200, 20));
    // The f suffix matters: 0.3 as a double is not equal to the float that is returned.
    EXPECT_EQ(m_page->tabStrip()->disabledOpacity(), 0.3f);
    EXPECT_EQ(m_page->buddyList()->geometry(), QRect(0, 60, 200, 578 - 22));
    const int headerHeight = m_page->userHeader()->height();
    EXPECT_EQ(m_page->userHeader()->pos(), QPoint(204, 38));
    EXPECT_TRUE(m_page->userHeader()->isVisible());
    // The header starts at 38, so 34 + height + 4 puts the profile directly below it without a
    // gap.
    EXPECT_EQ(m_page->userProfile()->pos(), QPoint(204, 34 + headerHeight + 4));
}

} // namespace
