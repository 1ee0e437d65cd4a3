// The "Find User" dialog against the local service, logged in as alice:
// when the keyword may be searched, the signals around a search, one
// request for the same keyword twice, "Nothing found", which clicks cancel,
// and the own account left out of the results.
#include "friendsfixture.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/social/covafriendsearchview.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

const QString kErin = QLatin1String(FriendsWorld::kErin);

// The view works on the fixture's logged-in client through a plain pointer, so it is built after
// the base setup and dropped before the base teardown. Tests reach it through m_view alone and
// read results straight after a call, without running an event loop.
class FriendSearchViewTest : public FriendsFixture
{
protected:
    void SetUp() override
    {
        FriendsFixture::SetUp();
        // A fatal assertion in the base setup returns from that function only, not from this one.
        // Without this check the view would be built even when the session or the login failed,
        // possibly over a null client.
        if (HasFatalFailure())
            return;
        // As the friends tab opens it over its friends page.
        m_view = std::make_unique<CovaFriendSearchView>(nullptr, m_client.get());
        m_view->resize(995, 540);
        m_view->centerAt(QPoint(362, 269));
        m_view->show();
    }

    void TearDown() override
    {
        // The view goes first because it still points at the client that the base teardown
        // destroys.
        m_view.reset();
        FriendsFixture::TearDown();
    }

    // Setting the text first matters: the search takes its keyword from the edit, and a text of
    // three characters or fewer leaves the action without effect.
    void search(const QString& keyword)
    {
        m_view->keywordEdit()->setText(keyword);
        m_view->actionTriggered();
    }

    std::unique_ptr<CovaFriendSearchView> m_view;
};

TEST_F(FriendSearchViewTest, KeywordsLongerThanThreeCharactersEnableSearch)
{
    EXPECT_FALSE(m_view->actionButton()->isEnabled());
    EXPECT_EQ(m_view->keywordEdit()->maxLength(), 38);
    EXPECT_TRUE(m_view->nothingFoundLabel()->isHidden());
    // The steps run on one edit, so they test both directions: the fourth character enables the
    // button, and going back from "abcd" to "abc" disables it again.
    const struct
    {
        const char* text;
        bool enabled;
    } steps[] = {{"abc", false}, {"abcd", true}, {"abc", false}, {"", false}};
    for (const auto& step : steps) {
        m_view->keywordEdit()->setText(QLatin1String(step.text));
        EXPECT_EQ(m_view->actionButton()->isEnabled(), step.enabled) << step.text;
    }

    // Nothing is searched for a short keyword, by button or return key.
    const int before = requests("searchusers");
    QSignalSpy willPress(m_view.get(), &CovaFriendSearchView::searchWillPress);
    m_view->keywordEdit()->setText(QStringLiteral("eri"));
    m_view->actionTriggered();
    m_view->passwordEditingFinished();
    EXPECT_EQ(requests("searchusers"), before);
    EXPECT_EQ(willPress.count(), 0);
}

TEST_F(FriendSearchViewTest, SameKeywordTwiceAsksOnceAndSignalsBothTimes)
{
    QSignalSpy willPress(m_view.get(), &CovaFriendSearchView::searchWillPress);
    QSignalSpy pressed(m_view.get(), &CovaFriendSearchView::searchPressed);
    const int before = requests("searchusers");
    search(kErin);
    // The return key searches too.
    m_view->passwordEditingFinished();
    // The second search is answered from what the first one brought: two signals of each kind, yet
    // the counter rises by one.
    EXPECT_EQ(requests("searchusers"), before + 1);
    EXPECT_EQ(willPress.count(), 2);
    EXPECT_EQ(pressed.count(), 2);
    // Fatal, since the next line takes the first result and an empty list has none.
    ASSERT_TRUE(m_view->hasResults());
    EXPECT_EQ(m_view->results().first()->name(), kErin);
    EXPECT_TRUE(m_view->nothingFoundLabel()->isHidden());
}

TEST_F(FriendSearchViewTest, NothingFoundShowsUntilTheKeywordChanges)
{
    search(QStringLiteral("nobody-at-all"));
    EXPECT_FALSE(m_view->hasResults());
    // isHidden reports the label's own state, whereas isVisible would also depend on its parents
    // being on screen.
    EXPECT_FALSE(m_view->nothingFoundLabel()->isHidden());
    EXPECT_EQ(m_view->nothingFoundLabel()->text(), QStringLiteral("Nothing found"));
    // A real key press goes through the edit's own input handling and adds a letter to the
    // keyword, which is enough to take the message away without a new search.
    QTest::keyClick(m_view->keywordEdit(), Qt::Key_X);
    EXPECT_TRUE(m_view->nothingFoundLabel()->isHidden());
}

TEST_F(FriendSearchViewTest, OwnAccountIsNeverFound)
{
    search(QStringLiteral("alice"));
    // The loop would report the own id among several results; with no results it checks nothing,
    // so the expectation after it settles the case.
    for (const ZuMediaProjectBuddy* user : m_view->results())
        EXPECT_NE(user->m_id, quint64(userId(QLatin1String(CloudSession::kAlice))));
    EXPECT_FALSE(m_view->hasResults());
}

TEST_F(FriendSearchViewTest, OnlyALeftClickOutsideTheBoxCancels)
{
    // The click points are derived from the box's real geometry, ten pixels diagonally beyond a
    // corner or at its centre, so they hold when the layout changes.
    const QRect box = m_view->innerFrame()->geometry();
    const struct
    {
        const char* what;
        Qt::MouseButton button;
        QPoint at;
        int cancels;
    } clicks[] = {
        {"left outside", Qt::LeftButton, box.topLeft() - QPoint(10, 10), 1},
        {"left inside", Qt::LeftButton, box.center(), 0},
        {"right outside", Qt::RightButton, box.bottomRight() + QPoint(10, 10), 0},
    };
    for (const auto& click : clicks) {
        // A new spy for every click keeps the counts apart: 1, 0 and 0 rather than a running
        // total.
        QSignalSpy cancelled(m_view.get(), &CovaFriendSearchView::searchCancelled);
        QTest::mouseClick(m_view.get(), click.button, Qt::NoModifier, click.at);
        EXPECT_EQ(cancelled.count(), click.cancels) << click.what;
        // Hiding is the tab's answer to the signal.
        EXPECT_FALSE(m_view->isHidden()) << click.what;
    }
}

} // namespace
