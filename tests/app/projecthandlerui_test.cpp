// The project controller's user interface as the start-up hands it down:
// tool actions, workspace cursors and the undo-point list.
#include "support/testboxes.h"

#include "app/zuprojecthandlerui.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QWidget>

using namespace orvanta::test;

namespace {

class ProjectHandlerUiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The user interface is set for the class and not for one handler, so it is in place
        // before the handler is constructed. TearDown() goes the other way round and clears it
        // only once the handler is gone.
        ZuMediaProjectHandler::setUi(&m_ui);
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
    }
    void TearDown() override
    {
        delete m_handler;
        ZuMediaProjectHandler::setUi(nullptr);
    }
    // Finds an action by its exact text among all descendants of the handler, and gives null if
    // there is none.
    QAction* action(const QString& text) const
    {
        for (QAction* a : m_handler->findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    ZuProjectHandlerUi m_ui;
    ZuMediaProjectHandler* m_handler = nullptr;
};

TEST_F(ProjectHandlerUiTest, ToolActionsSwitchTheToolAndTheCursor)
{
    QWidget workspace;
    m_handler->addWorkspace(&workspace);
    const struct
    {
        const char* text;
        long tool;
        // Scissors and eraser both show a bitmap cursor, so only the tool number tells them apart.
        // The pointer comes last to show that the arrow returns.
        Qt::CursorShape shape;
    } cases[] = {{"Select Scissors Tool", 1, Qt::BitmapCursor},
                 {"Select Eraser Tool", 2, Qt::BitmapCursor},
                 {"Select Pointer Tool", 0, Qt::ArrowCursor}};
    for (const auto& c : cases) {
        QAction* a = action(c.text);
        ASSERT_NE(a, nullptr) << c.text;
        a->trigger();
        EXPECT_EQ(m_handler->getEditTool(), c.tool) << c.text;
        EXPECT_EQ(workspace.cursor().shape(), c.shape) << c.text;
    }
    // The workspace lives on the stack and the handler outlives it, so it is taken out before it
    // is destroyed.
    m_handler->removeWorkspace(&workspace);
}

TEST_F(ProjectHandlerUiTest, SelectUndoPointGoesToThePickedPoint)
{
    auto* project = new ZuMediaProject;
    m_handler->setProject(project);
    project->addUndoPoint("First");
    project->addUndoPoint("Second");
    project->addUndoPoint("Third");
    const struct
    {
        int pick;
        // Three points leave the index at 2. Picking -1 keeps it there, then 1 and 0 move it back.
        int index;
    } cases[] = {{-1, 2}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        // The answer is set up beforehand because selectUndoPoint() asks for it while it runs.
        answerNextListSelection(c.pick);
        m_handler->selectUndoPoint();
        EXPECT_EQ(project->undoIndex(), c.index) << c.pick;
    }
    // This box was shown with the index at 1, yet it lists all three points: going back does not
    // drop the later ones.
    const ZuBoxRequest box = shownBoxes().last();
    EXPECT_EQ(box.kind, ZuBoxRequest::ListSelection);
    EXPECT_EQ(box.title, "Select undo point");
    EXPECT_EQ(box.namedButtons, (QStringList{"First", "Second", "Third"}));
}

} // namespace
