// The editor widgets over an in-process fake editor view: attaching, the
// plug-in's resize requests through the frame, the window that follows,
// and the view's lifetime while a widget shows it.
#include "framework/sdkbase/iplugview.h"
#include "plugins/host/zuaudiopluginwindow.h"
#include "plugins/host/zumox3pluginframe.h"
#include "plugins/host/zumox3pluginview.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWindow>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Tarvik;

namespace {

// An editor view that records the calls it gets, as "operation args".
class FakeView final : public IPlugView
{
public:
    // The count starts at 1, and that reference belongs to whoever wrote new. A widget adds its
    // own, so a test that reads the view after the widget has gone must keep the first one and
    // release it last.
    explicit FakeView(const ViewRect& rect, bool* deleted = nullptr) : m_rect(rect), m_deleted(deleted) {}

    std::vector<std::string> calls;
    // Also gets the calls, and "deleted" at the end, when set.
    std::vector<std::string>* journal = nullptr;
    // What getRect and supportsPlatformType answer. A test changes one of them to stop the widget
    // at that step of attaching.
    tresult sizeAnswer = kResultOk;
    tresult typeAnswer = kResultOk;
    // The handle given to attached(). removed() leaves it set, so it does not tell whether the
    // view is still attached.
    void* parent = nullptr;
    // Kept without a reference. The widget sets it back to null on its way out, so a test that
    // needs the frame after that must copy the pointer and call addRef first.
    IPlugFrame* frame = nullptr;

    tresult queryInterface(const TUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    std::int32_t addRef() override { return ++m_refCount; }
    std::int32_t release() override
    {
        // The count is copied to a local because the member is gone after delete this.
        const std::int32_t count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    std::int32_t references() const { return m_refCount; }
    void record(const std::string& call)
    {
        calls.push_back(call);
        if (journal)
            journal->push_back(call);
    }

    tresult supportsPlatformType(FIDString type) override
    {
        record(std::string("supportsPlatformType ") + type);
        return typeAnswer;
    }
    tresult attached(void* window, FIDString type) override
    {
        record(std::string("attached ") + type);
        parent = window;
        return kResultOk;
    }
    tresult removed() override
    {
        record("removed");
        return kResultOk;
    }
    tresult wheel(float) override { return kResultFalse; }
    tresult keyDown(char16_t, std::int16_t, std::int16_t) override { return kResultFalse; }
    tresult keyUp(char16_t, std::int16_t, std::int16_t) override { return kResultFalse; }
    tresult getRect(ViewRect* rect) override
    {
        // The rectangle is filled in even when sizeAnswer is a failure, so the widget can tell a
        // refusal by the result alone.
        record("getRect");
        *rect = m_rect;
        return sizeAnswer;
    }
    tresult setRect(ViewRect* rect) override
    {
        record("setRect " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " "
                        + std::to_string(rect->right) + " " + std::to_string(rect->bottom));
        // Stored, so a later getRect reports the size the host last set.
        m_rect = *rect;
        return kResultOk;
    }
    tresult focusChanged(bool) override { return kResultFalse; }
    tresult setHostFrame(IPlugFrame* hostFrame) override
    {
        record(hostFrame ? "setHostFrame frame" : "setHostFrame null");
        frame = hostFrame;
        return kResultOk;
    }
    tresult sizeChangeAllowed() override { return kResultOk; }
    tresult constrainSize(ViewRect*) override { return kResultOk; }

private:
    // Private, so the view can't live on the stack or be deleted from outside: release() is the
    // one way to end it. The "deleted" entry goes to the journal, as the view's own list of calls
    // dies with it.
    ~FakeView()
    {
        if (m_deleted)
            *m_deleted = true;
        if (journal)
            journal->push_back("deleted");
    }

    std::int32_t m_refCount = 1;
    ViewRect m_rect;
    bool* m_deleted;
};

ViewRect rectOf(int left, int top, int right, int bottom)
{
    ViewRect rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}

// A widget over a fresh fake view that reports the size; the test keeps
// its own reference to the view.
struct Editor
{
    // The widget is built from the view member, which works because view is declared before
    // widget. Swapping the two fields would pass an uninitialised pointer.
    explicit Editor(const ViewRect& rect) : view(new FakeView(rect)), widget(new ZuMox3PluginView(view)) {}
    ~Editor()
    {
        // The order matters. A window that was shown takes the widget with it, which sets the
        // QPointer to null and makes the next delete a no-op; without a window that delete does
        // the work. The view is released last, because the widget still calls it while it is being
        // destroyed.
        window.reset();
        delete widget.data();
        view->release();
    }
    void showInWindow()
    {
        window = std::make_unique<ZuAudioPluginWindow>(widget, nullptr, 0, true);
        window->show();
    }

    FakeView* view;
    QPointer<ZuMox3PluginView> widget;
    std::unique_ptr<ZuAudioPluginWindow> window;
};

} // namespace

TEST(PluginEditor, TheWidgetTakesTheEditorsSizeAndAttachesItToItsWindow)
{
    struct Case
    {
        const char* name;
        ViewRect reported;
        QSize widget;
    };
    // The size is right - left by bottom - top, so the offset rectangle gives 410 - 10 = 400 and
    // 320 - 20 = 300. A width or height of zero or less falls back to 100 x 500 as a whole, even
    // if the other one is usable. INT_MAX - INT_MIN is 4294967295, too large for an int, and falls
    // back as well.
    const Case cases[] = {
        {"400 x 300", rectOf(0, 0, 400, 300), QSize(400, 300)},
        {"an offset rectangle", rectOf(10, 20, 410, 320), QSize(400, 300)},
        {"no width", rectOf(0, 0, 0, 300), QSize(100, 500)},
        {"no height", rectOf(0, 0, 400, 0), QSize(100, 500)},
        {"negative", rectOf(400, 0, 0, 300), QSize(100, 500)},
        {"beyond any window", rectOf(INT_MIN, 0, INT_MAX, 300), QSize(100, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(c.reported);
        EXPECT_EQ(editor.widget->size(), c.widget);
        // Checked before winId(), which would itself create a native window and hide that the
        // widget had none.
        ASSERT_NE(editor.widget->windowHandle(), nullptr);
        EXPECT_EQ(editor.view->parent, reinterpret_cast<void*>(editor.widget->winId()));
        // The whole sequence in its order: the view has its frame before it is asked for a size,
        // and the type is asked before attaching. The cases with an unusable size expect the same
        // calls, so such an editor is attached too.
        EXPECT_EQ(editor.view->calls, (std::vector<std::string>{"setHostFrame frame", "getRect",
                                                                "supportsPlatformType HWND", "attached HWND"}));
        EXPECT_EQ(editor.view->frame, static_cast<IPlugFrame*>(editor.widget->frame()));
        editor.showInWindow();
        EXPECT_EQ(editor.window->size(), c.widget);
        // Minimum and maximum are both the editor's size, so the user can't resize the window.
        EXPECT_EQ(editor.window->minimumSize(), c.widget);
        EXPECT_EQ(editor.window->maximumSize(), c.widget);
        EXPECT_EQ(editor.widget->parentWidget(), editor.window.get());
        EXPECT_EQ(editor.widget->pos(), QPoint(0, 0));
    }
}

TEST(PluginEditor, AnEditorThatCannotBeShownLeavesTheWidgetEmpty)
{
    // The test's own reference carries the view through two widgets in turn, so its calls can
    // still be read after each of them is gone.
    auto* view = new FakeView(rectOf(0, 0, 400, 300));
    view->sizeAnswer = kResultFalse;
    {
        ZuMox3PluginView widget(view);
        // A refused size ends the attaching: the platform type is not even asked.
        EXPECT_EQ(view->calls, (std::vector<std::string>{"setHostFrame frame", "getRect"}));
    }
    // The widget calls removed() when it is destroyed, although attached() was not called before.
    EXPECT_EQ(view->calls.back(), "removed");
    view->calls.clear();
    view->sizeAnswer = kResultOk;
    view->typeAnswer = kResultFalse;
    {
        ZuMox3PluginView widget(view);
        EXPECT_EQ(view->calls.back(), "supportsPlatformType HWND");
        // The size is taken before the type is asked, so the widget has it although the view was
        // not attached.
        EXPECT_EQ(widget.size(), QSize(400, 300));
    }
    view->release();

    // Without an editor view there is a frame, and nothing else.
    ZuMox3PluginView empty(nullptr);
    EXPECT_NE(empty.frame(), nullptr);
    EXPECT_EQ(empty.editorView(), nullptr);
}

TEST(PluginEditor, AResizeRequestResizesViewWidgetAndWindow)
{
    Editor editor(rectOf(0, 0, 400, 300));
    editor.showInWindow();
    QSignalSpy sizes(editor.widget.data(), &ZuAudioPluginView::sizeChanged);
    // Drops the calls made while attaching, so the lists below hold only what the resize requests
    // cause.
    editor.view->calls.clear();

    // The same size changes nothing.
    ViewRect same = rectOf(0, 0, 400, 300);
    EXPECT_EQ(editor.view->frame->requestResize(editor.view, &same), kResultOk);
    EXPECT_TRUE(editor.view->calls.empty());
    EXPECT_EQ(sizes.count(), 0);

    ViewRect larger = rectOf(0, 0, 500, 350);
    EXPECT_EQ(editor.view->frame->requestResize(editor.view, &larger), kResultOk);
    // One request leads to one setRect on the view and one signal. The window's fixed size moves
    // along with it, otherwise the old maximum of 400 x 300 would hold the window back.
    EXPECT_EQ(editor.view->calls, (std::vector<std::string>{"setRect 0 0 500 350"}));
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.first().at(0).value<long>(), 500);
    EXPECT_EQ(sizes.first().at(1).value<long>(), 350);
    EXPECT_EQ(editor.widget->size(), QSize(500, 350));
    EXPECT_EQ(editor.window->size(), QSize(500, 350));
    EXPECT_EQ(editor.window->maximumSize(), QSize(500, 350));

    // The smallest and the widest sizes a plug-in may ask for.
    ViewRect smallest = rectOf(0, 0, 1, 1);
    EXPECT_EQ(editor.view->frame->requestResize(editor.view, &smallest), kResultOk);
    EXPECT_EQ(editor.window->size(), QSize(1, 1));
    // The left edge at 100 puts the right edge beyond kMaxViewSize while the width is exactly that
    // limit, so it is the difference that counts and not the right edge.
    ViewRect widest = rectOf(100, 0, 100 + ZuMox3PluginFrame::kMaxViewSize, 2);
    EXPECT_EQ(editor.view->frame->requestResize(editor.view, &widest), kResultOk);
    EXPECT_EQ(editor.widget->width(), ZuMox3PluginFrame::kMaxViewSize);
}

TEST(PluginEditor, TheFrameRefusesWhatIsNotItsViewsToAsk)
{
    Editor editor(rectOf(0, 0, 400, 300));
    editor.showInWindow();
    FakeView* other = new FakeView(rectOf(0, 0, 10, 10));
    // Copied now, because the view's own frame pointer is null once the widget has gone.
    IPlugFrame* frame = editor.view->frame;
    struct Case
    {
        const char* name;
        IPlugView* view;
        ViewRect rect;
        bool noRect;
    };
    // Each row breaks one rule. The two size rows are one above kMaxViewSize, the largest size
    // accepted. In the last row the width is 4294967295, which would turn into -1 if it were cut
    // to 32 bits.
    const Case cases[] = {
        {"another view", other, rectOf(0, 0, 500, 350), false},
        {"no rectangle", editor.view, ViewRect(), true},
        {"no width", editor.view, rectOf(0, 0, 0, 350), false},
        {"no height", editor.view, rectOf(0, 0, 500, 0), false},
        {"negative", editor.view, rectOf(500, 0, 0, 350), false},
        {"too wide", editor.view, rectOf(0, 0, ZuMox3PluginFrame::kMaxViewSize + 1, 350), false},
        {"too high", editor.view, rectOf(0, 0, 500, ZuMox3PluginFrame::kMaxViewSize + 1), false},
        {"beyond 32 bits", editor.view, rectOf(INT_MIN, 0, INT_MAX, 350), false},
    };
    editor.view->calls.clear();
    // Taken by value because requestResize wants a pointer to a rectangle that is not const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame->requestResize(c.view, c.noRect ? nullptr : &c.rect), kResultFalse);
    }
    // A refused request must not reach the view or change the window.
    EXPECT_TRUE(editor.view->calls.empty());
    EXPECT_EQ(editor.window->size(), QSize(400, 300));
    other->release();

    // A closed widget: the frame outlives it while someone holds it.
    frame->addRef();
    // Deletes the widget too, which leaves the reference added above to keep the frame alive. The
    // view is still held by the editor, so the refusal below comes from the missing widget.
    editor.window.reset();
    ASSERT_TRUE(editor.widget.isNull());
    ViewRect rect = rectOf(0, 0, 500, 350);
    EXPECT_EQ(frame->requestResize(editor.view, &rect), kResultFalse);
    frame->release();

    // The frame answers its own interfaces only.
    Editor asked(rectOf(0, 0, 400, 300));
    void* answer = nullptr;
    // A successful answer carries a reference, so each one is released again.
    EXPECT_EQ(asked.view->frame->queryInterface(IPlugFrame::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<void*>(asked.view->frame));
    static_cast<IPlugFrame*>(answer)->release();
    EXPECT_EQ(asked.view->frame->queryInterface(FUnknown::iid, &answer), kResultOk);
    static_cast<FUnknown*>(answer)->release();
    EXPECT_EQ(asked.view->frame->queryInterface(IPlugView::iid, &answer), kNoInterface);
    // The variable still held the pointer of the previous answer, so null here means that the
    // refusal cleared it.
    EXPECT_EQ(answer, nullptr);
}

TEST(PluginEditor, HidingTheWindowTellsItClosed)
{
    Editor editor(rectOf(0, 0, 400, 300));
    editor.showInWindow();
    QSignalSpy closed(editor.window.get(), &ZuAudioPluginWindow::windowClosed);
    editor.window->hide();
    // A plain hide() counts as closing. The window is shown again before close(), so that there is
    // something to hide for the second signal.
    EXPECT_EQ(closed.count(), 1);
    editor.window->show();
    editor.window->close();
    EXPECT_EQ(closed.count(), 2);
    EXPECT_FALSE(editor.widget.isNull()); // hidden, not deleted
}

TEST(PluginEditor, AViewItsOwnerReleasesLivesWhileAWidgetShowsIt)
{
    bool deleted = false;
    auto* view = new FakeView(rectOf(0, 0, 400, 300), &deleted);
    auto* widget = new ZuMox3PluginView(view);
    // One reference is the test's and one the widget's.
    EXPECT_EQ(view->references(), 2);
    view->release(); // the node gives the view up, as a second createEditor does
    EXPECT_FALSE(deleted);
    ViewRect rect = rectOf(0, 0, 500, 350);
    EXPECT_EQ(view->frame->requestResize(view, &rect), kResultOk);
    EXPECT_EQ(widget->size(), QSize(500, 350));
    // Declared outside the view, so it can be read after the view is deleted.
    std::vector<std::string> journal;
    view->journal = &journal;
    delete widget;
    // The widget held the last reference, so view dangles from here on. The journal shows the
    // order: the frame is withdrawn first, then the view is removed, and only then released.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(journal, (std::vector<std::string>{"setHostFrame null", "removed", "deleted"}));
}
