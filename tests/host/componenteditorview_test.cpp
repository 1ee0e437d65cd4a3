// The controller's editor views in a host window of this process: which
// names and platform types are served, the embedding at 1024 x 730 and the
// host's size changes, removal, the keys that go on to the host, and a view
// that outlives its controller.
#include "componentfixture.h"

#include "cova/shell/covaextensionmenuclient.h"
#include "framework/sdkbase/iplugview.h"
#include "host/hostapi/iplugcontroller.h"
#include "host/component/zumox3componentcontroller.h"
#include "host/component/zumox3componentcontrollerlistener.h"
#include "host/component/zumox3componenteditorview.h"
#include "host/component/zumox3componentinstance.h"
#include "plugins/zupluginuserinterface.h"
#include "plugins/zupluginviewwindows.h"
#include "simhost/simdevicemanager.h"
#include "simhost/simprojectmanager.h"

#include <QKeyEvent>
#include <QWidget>

#include <memory>

namespace {

using namespace Tarvik;

// Each test initialises a component, asks its controller for a view and, where needed, attaches
// that view to the native window of a plain QWidget that plays the host. The results are read from
// two sides: the view's own parent, registration and embedding, and the widget that Qt shows below
// the host window. A view normally goes through create, attach, resize, remove and release; the
// tests also skip steps, repeat them or terminate the component in between.
constexpr char kParentType[] = "HWND";

class EditorViewTest : public ComponentFixture
{
protected:
    void SetUp() override
    {
        ComponentFixture::SetUp();
        ASSERT_EQ(initialize(), kResultOk);
        m_hostWindow = std::make_unique<QWidget>();
        m_hostWindow->resize(1300, 900);
        // winId() makes Qt create the native window even though the widget is never shown; its
        // handle is what a host would pass as the parent.
        m_parent = reinterpret_cast<void*>(quintptr(m_hostWindow->winId()));
    }
    void TearDown() override
    {
        // Goes before the host window, because a test may end with the view still attached and its
        // widget a child of that window.
        if (m_view)
            m_view->release();
        // The result is not checked, since a test may have terminated the component already.
        terminate();
        m_hostWindow.reset();
        ComponentFixture::TearDown();
    }

    IViewBuilder* builder() { return static_cast<IViewBuilder*>(m_instance->controller()); }

    // The new view's reference is kept in m_view for TearDown to release. A second call in the
    // same test would overwrite it and lose the first view, so call this once per test.
    ZuMox3ComponentEditorView* createEditor()
    {
        ViewRect rect;
        rect.right = 1024;
        rect.bottom = 730;
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros work only in functions that
        // return void.
        EXPECT_EQ(builder()->createView(kEditorCovaViewName, &rect, &m_view), kResultOk);
        return static_cast<ZuMox3ComponentEditorView*>(m_view);
    }

    // Goes from the view to its embedding, on to the user interface and then to the Qt widget.
    // Null at any stage gives null, so a view that is not embedded can be asked too.
    QWidget* embeddedWidget(ZuMox3ComponentEditorView* view) const
    {
        ZuPluginViewWindows* embedding = view->embedding();
        ZuPluginUserInterface* ui = embedding ? embedding->widget() : nullptr;
        return ui ? ui->widget() : nullptr;
    }

    std::unique_ptr<QWidget> m_hostWindow;
    void* m_parent = nullptr;
    IPlugView* m_view = nullptr;
};

TEST_F(EditorViewTest, OnlyListedNamesGetAView)
{
    struct Case
    {
        const char* name;
        tresult result;
    };
    // Names are compared exactly: a difference in case alone is refused like an unknown or an
    // empty name.
    const Case cases[] = {{"EditorCovaView", kResultOk}, {"Other", kNotImplemented},
                          {"editorcovaview", kNotImplemented}, {"", kNotImplemented}};
    // An address that is compared but never followed. It tells an out pointer left alone from one
    // set to null.
    IPlugView* const sentinel = reinterpret_cast<IPlugView*>(&m_parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IPlugView* view = sentinel;
        // The rectangle may be null: the listed name still gets its view.
        ASSERT_EQ(builder()->createView(c.name, nullptr, &view), c.result);
        if (c.result == kResultOk) {
            ASSERT_NE(view, sentinel);
            void* again = nullptr;
            EXPECT_EQ(view->queryInterface(IPlugView::iid, &again), kResultOk);
            EXPECT_EQ(again, static_cast<void*>(view));
            // Returns the reference of the query; the one from createView() keeps the view alive
            // for the two checks that follow and is released after them.
            view->release();
            EXPECT_STREQ(static_cast<ZuMox3ComponentEditorView*>(view)->className(), "CPluginView");
            EXPECT_TRUE(static_cast<ZuMox3ComponentEditorView*>(view)->isClass("FObject", true));
            view->release();
        } else {
            EXPECT_EQ(view, sentinel) << "out stays untouched";
        }
    }
    // The controller answers its two interfaces and nothing else.
    void* found = nullptr;
    EXPECT_EQ(builder()->queryInterface(IPlugController::iid, &found), kResultOk);
    static_cast<IPlugController*>(found)->release();
    // Unlike a refused createView(), a refused query does write its out pointer: it becomes null.
    EXPECT_EQ(builder()->queryInterface(IPlugView::iid, &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
}

TEST_F(EditorViewTest, OnlyHwndParentsAreAttached)
{
    ZuMox3ComponentEditorView* view = createEditor();
    EXPECT_EQ(view->supportsPlatformType(kParentType), kResultOk);
    EXPECT_EQ(view->supportsPlatformType("X11EmbedWindowID"), kInvalidArgument);
    EXPECT_EQ(view->supportsPlatformType(nullptr), kInvalidArgument);
    // Attaching to a wrong type answers kResultFalse, where the support query gives
    // kInvalidArgument. The refusal comes before anything is stored, so parent, embedding and
    // registration stay unset.
    EXPECT_EQ(view->attached(m_parent, "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(view->embedding(), nullptr);
    EXPECT_EQ(view->parentWindow(), nullptr);
    EXPECT_FALSE(view->isRegistered());
}

TEST_F(EditorViewTest, AttachEmbedsTheMainViewAndFollowsTheHostSize)
{
    ZuMox3ComponentEditorView* view = createEditor();
    ASSERT_EQ(view->attached(m_parent, kParentType), kResultOk);
    EXPECT_EQ(view->parentWindow(), m_parent);
    EXPECT_TRUE(view->isRegistered());
    QWidget* embedded = embeddedWidget(view);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->parentWidget(), m_hostWindow.get());
    // The size is the one given to createView(), placed at the host window's origin.
    EXPECT_EQ(embedded->geometry(), QRect(0, 0, 1024, 730));

    ViewRect rect;
    // A rectangle away from the origin shows that the size comes from the differences: 1300 - 100
    // = 1200 and 900 - 100 = 800.
    rect.left = 100;
    rect.top = 100;
    rect.right = 1300;
    rect.bottom = 900;
    EXPECT_EQ(view->setRect(&rect), kResultOk);
    EXPECT_EQ(embedded->size(), QSize(1200, 800));
    ViewRect stored;
    EXPECT_EQ(view->getRect(&stored), kResultOk);
    // The view keeps the host's rectangle as given, so right is 1300 and not the width of 1200.
    EXPECT_EQ(stored.right, 1300);
    // A null rectangle is accepted and leaves the size as it was.
    EXPECT_EQ(view->setRect(nullptr), kResultOk);
    EXPECT_EQ(embedded->size(), QSize(1200, 800));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->embedding(), nullptr);
    EXPECT_FALSE(view->isRegistered());
    EXPECT_EQ(view->parentWindow(), nullptr);
    // The embedded widget must be gone from the host window when removed() returns, not at some
    // later event.
    EXPECT_TRUE(m_hostWindow->findChildren<QWidget*>().isEmpty());
    // Attached again: a new embedding.
    ASSERT_EQ(view->attached(m_parent, kParentType), kResultOk);
    EXPECT_NE(embeddedWidget(view), nullptr);
}

// A host may remove a view that it never attached; this succeeds and finds no embedding to take
// down.
TEST_F(EditorViewTest, RemovingAViewNeverAttachedOnlyUnregisters)
{
    ZuMox3ComponentEditorView* view = createEditor();
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->embedding(), nullptr);
    EXPECT_FALSE(view->isRegistered());
}

TEST_F(EditorViewTest, CanResizeFollowsTheMenuItemFlag)
{
    EXPECT_EQ(createEditor()->sizeChangeAllowed(), kResultFalse) << "the extension item's flag is off";
    struct Case
    {
        bool flag;
        tresult answer;
    };
    for (const Case& c : {Case{false, kResultFalse}, Case{true, kResultOk}}) {
        // Built directly and not through the controller, so that the test can choose the flag
        // itself.
        auto* view = new ZuMox3ComponentEditorView(m_instance->controller(), nullptr, QStringLiteral("X"), c.flag);
        EXPECT_EQ(view->sizeChangeAllowed(), c.answer);
        static_cast<IPlugView*>(view)->release();
    }
}

// The same Ctrl+Q is refused before attaching and passed on afterwards, which ties the answer to
// the embedding. A plain letter stays with the view in either state.
TEST_F(EditorViewTest, CloseShortcutsGoOnToTheHostOnlyWhileEmbedded)
{
    ZuMox3ComponentEditorView* view = createEditor();
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(view->isHostKey(&ctrlQ));
    EXPECT_FALSE(view->wantsKeys());
    ASSERT_EQ(view->attached(m_parent, kParentType), kResultOk);
    EXPECT_TRUE(view->isHostKey(&ctrlQ));
    EXPECT_TRUE(view->isHostKey(&altF4));
    EXPECT_FALSE(view->isHostKey(&letter));
}

// Counts the controller's notifications.
class CountingListener : public ZuMox3ComponentControllerListener
{
public:
    void controllerChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(EditorViewTest, DeviceChangesAndProjectEditsReachTheListeners)
{
    CountingListener listener;
    m_instance->controller()->addListener(&listener);
    m_host->deviceManager()->changed();
    SimHost::SimProject* song = m_host->projectManager()->open(QStringLiteral("song"));
    m_host->projectManager()->edited(song);
    // One notification for the device change and one for the edit. Opening the project must not
    // add a third.
    EXPECT_EQ(listener.changes, 2);
    // The listener lives on this test's stack and has to be removed before it goes. The device
    // change that follows then leaves the count at 2.
    m_instance->controller()->removeListener(&listener);
    m_host->deviceManager()->changed();
    EXPECT_EQ(listener.changes, 2);
    m_host->projectManager()->close(song);
}

TEST_F(EditorViewTest, AViewOutlivingItsControllerAnswersWithoutOne)
{
    ZuMox3ComponentEditorView* view = createEditor();
    ASSERT_EQ(view->attached(m_parent, kParentType), kResultOk);
    // Terminates with the view still attached; the reference in m_view keeps the view alive beyond
    // its controller.
    EXPECT_EQ(terminate(), kResultOk);
    EXPECT_EQ(view->controller(), nullptr);
    EXPECT_EQ(view->removed(), kResultOk);
    // Attaching still succeeds and records the parent, but embeds nothing.
    EXPECT_EQ(view->attached(m_parent, kParentType), kResultOk);
    EXPECT_EQ(view->embedding(), nullptr) << "nothing to embed without a controller";
    EXPECT_EQ(view->parentWindow(), m_parent);
    // Called by hand to show that a late notification is harmless without a controller.
    view->controllerChanged();
}

} // namespace
