// The workspace tab: the views it keeps for the shared handler's project,
// the mixer switch, and the page without a handler.
#include "support/cloudsession.h"

#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/zuguipanel.h"
#include "cova/shell/covaworkspace.h"
#include "cova/shell/covaworkspacetabview.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zumediamixerview.h"
#include "views/zumediaprojectview.h"
#include "views/zutimelineview.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

// Builds the page around a client, a workspace and a project handler, then checks its geometry and
// the project views it creates and removes. Projects reach the page through the handler and the
// mixer switch through a value of the workspace; the page follows both. The handler is not passed
// to the page, so it must exist before the page is built. These two constants are the size each
// page is given.
constexpr int kWidth = 968;
constexpr int kHeight = 616;

// Lets a unique_ptr hold an object that is given up with release() instead of delete.
template <typename T>
struct Releaser
{
    void operator()(T* object) const { object->release(); }
};

class WorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        m_client = session->makeClient();
        m_transport = new ZuTransport;
        m_workspace.reset(new CovaWorkspace(nullptr));
        // Made in SetUp so that each page built later finds it. The page's constructor has no
        // parameter for it.
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
    }

    void TearDown() override
    {
        // The page goes first because it was given the client and the workspace as raw pointers.
        // The handler may already be gone, which is fine: its QPointer is then null, and deleting
        // null does nothing.
        m_page.reset();
        delete m_handler;
        m_workspace.reset();
        m_transport->release();
        m_client.reset();
    }

    // The new page is complete before the assignment deletes the old one, so both exist for a
    // moment. Pointers into the earlier page are dead afterwards.
    CovaWorkspaceTabView* makePage(bool newSkin = true, IGuiPanelItemHandler* editingValues = nullptr)
    {
        m_page = std::make_unique<CovaWorkspaceTabView>(nullptr, m_client.get(), m_workspace.get(), kWidth,
                                                        kHeight, newSkin, editingValues);
        return m_page.get();
    }

    // The test hands the project over and never deletes it. The page has already reacted when this
    // returns, so callers can check its views at once.
    ZuMediaProject* openProject()
    {
        auto* project = new ZuMediaProject;
        m_handler->setProject(project);
        return project;
    }

    // The value belongs to the workspace, not to the page, so it can be set with no page or
    // project present.
    QGuiValue* mixer() const { return m_workspace->valueById(CovaWorkspace::kMixerValueId); }

    std::unique_ptr<ZuMediaProjectClient> m_client;
    ZuTransport* m_transport = nullptr;
    std::unique_ptr<CovaWorkspace, Releaser<CovaWorkspace>> m_workspace;
    QPointer<ZuMediaProjectHandler> m_handler;
    std::unique_ptr<CovaWorkspaceTabView> m_page;
};

// No page is built here: the switch is present, off and enabled from the workspace alone.
TEST_F(WorkspaceTest, TheNodeAndItsValue)
{
    EXPECT_EQ(m_workspace->nodeName(), QStringLiteral("CovaMyWorkspace"));
    ASSERT_NE(mixer(), nullptr);
    EXPECT_EQ(m_workspace->valueByName(QStringLiteral("Mixer")), mixer());
    EXPECT_EQ(mixer()->value(), 0.0);
    EXPECT_TRUE(mixer()->isEnabled());
}

TEST_F(WorkspaceTest, LayoutsPlaceThePanelsAndTheArea)
{
    struct Case
    {
        bool newSkin;
        const char* names[3];
    };
    const Case cases[] = {
        {true, {"covatransportnewui", "covatransportsyncnewui", "covatransportviewsnewui"}},
        {false, {"covatransport", "covatransportsync", "covatransportviews"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newSkin ? "new skin" : "classic");
        CovaWorkspaceTabView* page = makePage(c.newSkin);
        // The panels are found in child order, and the indexes below rely on it: transport, then
        // sync, then views.
        const QList<ZuGuiPanel*> panels = page->findChildren<ZuGuiPanel*>();
        ASSERT_EQ(panels.size(), 3);
        ZuGuiPanel* transport = panels.at(0);
        ASSERT_NE(page->area(), nullptr);
        EXPECT_EQ(page->area()->y(), transport->height() + 9);
        EXPECT_FALSE(panels.at(0)->itemWidgets().isEmpty());
        if (c.newSkin) {
            EXPECT_EQ(page->size(), QSize(kWidth, kHeight));
            // The page keeps its given size and the area takes what the transport leaves. A
            // transport 40 pixels high would leave 616 - 40 - 9 = 567.
            EXPECT_EQ(page->area()->size(), QSize(kWidth, kHeight - transport->height() - 9));
            EXPECT_EQ(panels.at(1)->geometry().right(), kWidth - 1);
            // QRect::right() is the last pixel inside, hence the extra 1. If the sync panel began
            // at 800, this one would end at 789, with ten free pixels between them.
            EXPECT_EQ(panels.at(2)->geometry().right(), panels.at(1)->x() - 10 - 1);
        } else {
            // In this layout the page height follows from the area, instead of the area filling a
            // given height.
            EXPECT_EQ(page->height(), 34 + page->area()->height() + 9);
            EXPECT_EQ(panels.at(1)->x(), transport->width() + 20);
        }
    }
}

// The editing panel (erase, undo, redo, save) takes a row of its own below
// the transport: every panel and the area stay clear of each other.
TEST_F(WorkspaceTest, EditingPanelHasARowOfItsOwn)
{
    // Any value container builds the panel; the main view hands in the
    // stand-alone process object, whose values its buttons then press.
    CovaWorkspaceTabView* page = makePage(true, m_workspace.get());
    ZuGuiPanel* editing = page->editingPanel();
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->itemWidgets().size(), 4);
    const QList<ZuGuiPanel*> panels = page->findChildren<ZuGuiPanel*>();
    ASSERT_EQ(panels.size(), 4);
    ZuGuiPanel* transport = panels.at(0);
    EXPECT_EQ(editing->pos(), QPoint(0, transport->height() + 4));
    // bottom() is the last row inside the panel, so adding 1 gives the first row below it and 9 is
    // the true gap.
    EXPECT_EQ(page->area()->y(), editing->geometry().bottom() + 1 + 9);
    EXPECT_EQ(page->area()->geometry().bottom(), kHeight - 1);
    QList<QRect> parts{page->area()->geometry()};
    for (ZuGuiPanel* panel : panels)
        parts << panel->geometry();
    // Each part must lie inside the page, and each pair is compared once. The area and four panels
    // make ten pairs.
    for (int i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(parts.at(i))) << i;
        for (int j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts.at(i).intersects(parts.at(j))) << i << " and " << j;
    }
    // Without editing values there is no such panel.
    EXPECT_EQ(makePage(true)->editingPanel(), nullptr);
}

TEST_F(WorkspaceTest, MixerSwitchAndProjects)
{
    CovaWorkspaceTabView* page = makePage();
    const int area = page->area()->height();
    // Before any project the switch has no views to touch.
    mixer()->setValue(1.0);
    mixer()->setValue(0.0);
    EXPECT_EQ(page->projectView(), nullptr);

    ZuMediaProject* first = openProject();
    // These pointers turn null when the views are deleted, which the replacement check further
    // down depends on.
    QPointer<ZuMediaProjectView> editor = page->projectView();
    QPointer<ZuMediaMixerView> mixerView = page->mixerView();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(mixerView, nullptr);
    EXPECT_EQ(page->shownProject(), first);
    EXPECT_EQ(editor->project(), first);
    EXPECT_EQ(editor->size(), QSize(kWidth, area));
    EXPECT_TRUE(mixerView->isHidden());
    // The hidden mixer already has its place in the lower half. An area of 573 rows would give
    // both halves 286, leaving the last row free.
    EXPECT_EQ(mixerView->geometry(), QRect(0, area / 2, kWidth, area / 2));
    // The three colours reach the ruler; its cycle colour stays the editor's.
    EXPECT_EQ(editor->timeline()->tickColor(), QColor(QStringLiteral("#24e6ff")));
    EXPECT_EQ(editor->timeline()->markerColor(), QColor(QStringLiteral("#143f3f")));
    EXPECT_EQ(editor->timeline()->backgroundColor(), QColor(QStringLiteral("#143f3f")));
    EXPECT_EQ(editor->timeline()->cycleColor(), QColor(QStringLiteral("#203040")));

    struct Step
    {
        double value;
        int editorHeight;
        bool mixerShown;
    };
    // 0.5 already counts as on. The last step leaves the mixer on, and the second project below
    // starts from that.
    for (const Step& s : {Step{1.0, area / 2, true}, Step{0.0, area, false}, Step{0.5, area / 2, true}}) {
        SCOPED_TRACE(s.value);
        mixer()->setValue(s.value);
        EXPECT_EQ(editor->height(), s.editorHeight);
        EXPECT_EQ(editor->width(), kWidth);
        EXPECT_EQ(!mixerView->isHidden(), s.mixerShown);
    }

    // The same project again changes nothing.
    page->projectChanged(first);
    EXPECT_EQ(page->projectView(), editor);
    EXPECT_EQ(page->mixerView(), mixerView);
    page->projectChanged(nullptr);
    // A null notice by itself does not clear the page; closing the project through the handler
    // does, as the end of this test shows.
    EXPECT_EQ(page->projectView(), editor);

    // Another project replaces both, sized for the mixer that is on.
    ZuMediaProject* second = openProject();
    // No events are processed in between, so the old views are deleted during the project change
    // itself.
    EXPECT_EQ(editor, nullptr);
    EXPECT_EQ(mixerView, nullptr);
    ASSERT_NE(page->projectView(), nullptr);
    EXPECT_EQ(page->projectView()->project(), second);
    EXPECT_EQ(page->projectView()->height(), area / 2);
    EXPECT_FALSE(page->mixerView()->isHidden());

    // Closing it removes both views.
    m_handler->closeProject();
    EXPECT_EQ(page->projectView(), nullptr);
    EXPECT_EQ(page->mixerView(), nullptr);
    EXPECT_EQ(page->shownProject(), nullptr);
}

TEST_F(WorkspaceTest, WithoutHandlerOrWorkspaceThePageStaysEmpty)
{
    // The QPointer becomes null here, so TearDown stays correct even if the test ends before a new
    // handler is made.
    delete m_handler;
    CovaWorkspaceTabView* page = makePage();
    EXPECT_TRUE(page->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(page->area(), nullptr);
    mixer()->setValue(1.0);
    // The value itself changes, but a page built without a handler does not take it up.
    EXPECT_FALSE(page->isMixerShown());

    m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
    // Now the handler exists and the workspace is missing, which also leaves the page empty. The
    // page lives on the stack and is gone before TearDown deletes the client.
    CovaWorkspaceTabView unbound(nullptr, m_client.get(), nullptr, kWidth, kHeight, true);
    EXPECT_TRUE(unbound.findChildren<QWidget*>().isEmpty());
    openProject();
    EXPECT_EQ(unbound.projectView(), nullptr);
}

} // namespace
