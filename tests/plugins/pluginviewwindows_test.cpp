// The main view inside a host's window on a private X server: the host is
// another client with its own connection. The view's window becomes a
// frameless child of the host's at (0, 0); keys typed there reach Qt through
// the keyboard hook, and the keys Qt leaves, or that the host must see too,
// reach the host's window.
#include "plugins/zugenericplugview.h"
#include "plugins/zukeyview.h"
#include "plugins/zupluginbaseinstance.h"
#include "plugins/zupluginuserinterface.h"
#include "plugins/zupluginviewwindows.h"
#include "support/testenv.h"
#include "support/testwait.h"
#include "support/xserverenvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <vector>

using orvanta::test::spinUntil;
using orvanta::test::TestXServer;
using orvanta::test::XServerEnvironment;

// The X server must run before the application is made.
extern "C" bool orvantaTestWithoutApplication()
{
    return true;
}

namespace {

// Registered while the program's globals are set up, and so ahead of the test run that starts the
// environments. GoogleTest takes ownership of the object, so nothing here deletes it.
const ::testing::Environment* const kXServer =
    ::testing::AddGlobalTestEnvironment(new orvanta::test::XServerEnvironment("plugins_pluginviewwindows_test"));

constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 730;
// Larger than the view's 1024 x 730, which leaves a strip 176 wide on the right and 90 high at the
// bottom where the host's own fill must stay visible.
const QRect kHostGeometry(20, 20, 1200, 820);
const QColor kHostFill(0x20, 0x60, 0x50);

// An X window id is a number and no address. It travels in a void* because attach() takes the
// host's window that way, and it must not be dereferenced.
void* handle(unsigned long window)
{
    return reinterpret_cast<void*>(static_cast<quintptr>(window));
}

// Drops the alpha byte, so that colours from a grab, a palette and a QColor can be compared by
// red, green and blue alone.
QRgb colorAt(const QImage& image, const QPoint& point)
{
    return image.pixel(point) & RGB_MASK;
}

// A plug-in instance whose views come from a maker.
class FakeInstance : public ZuObject, public ZuPluginBaseInstance
{
public:
    using Maker = std::function<ZuPluginUserInterface*(FakeInstance*)>;
    // The maker may be empty; createView() then answers null, which stands for a plug-in without a
    // user interface.
    explicit FakeInstance(Maker maker) : ZuPluginBaseInstance(nullptr), m_maker(std::move(maker)) {}
    ZuPluginUserInterface* createView() override
    {
        // Counted before the maker runs, so a request that yields no view counts as well.
        ++views;
        return m_maker ? m_maker(this) : nullptr;
    }
    int views = 0;

private:
    Maker m_maker;
};

// A user interface without a widget.
class WidgetlessInterface : public ZuPluginUserInterface
{
public:
    // There is an interface object here but no widget in it, which is a different case from
    // createView() answering null.
    QWidget* widget() override { return nullptr; }
    void setParentWidget(QWidget*) override {}
    void updateView() override {}
    void resizeView(int, int) override {}
    void moveView(int, int) override {}
    bool isViewActive() override { return false; }
    QWidget* viewWidget() override { return nullptr; }
};

// The main view with a line edit that records the keys it gets.
class EditView : public ZuGenericPlugView
{
public:
    // The line edit is a child of the view, so Qt deletes it along with the view.
    explicit EditView(ZuObject* owner) : ZuGenericPlugView(owner), edit(new QLineEdit(this))
    {
        edit->setGeometry(400, 300, 200, 30);
        // An event filter sees a key before the line edit does, so keys the edit later ignores are
        // recorded too.
        edit->installEventFilter(&m_recorder);
        // Points into this same object, which works because a widget cannot be copied or moved.
        m_recorder.keys = &keys;
    }
    QLineEdit* edit;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;

private:
    struct Recorder : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Key releases and shortcut overrides are left out, so one typed key does not appear
            // several times through them.
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                keys->push_back({key->key(), key->modifiers()});
            }
            // False lets the event go on to the line edit, which still has to insert the text the
            // test reads.
            return false;
        }
        std::vector<std::pair<int, Qt::KeyboardModifiers>>* keys = nullptr;
    } m_recorder;
};

ZuPluginUserInterface* makeEditView(FakeInstance* instance)
{
    return new EditView(instance);
}

// What the host-side editor view answers as a key view: keys while the
// embedded view is active, and close shortcuts for the host as well.
class EmbeddingKeyView : public ZuKeyView
{
public:
    // Keeps a plain pointer, so the windows object must outlive this key view. The key test
    // destroys the two in that order.
    explicit EmbeddingKeyView(ZuPluginViewWindows* windows) : m_windows(windows) {}
    // There is no widget before attach and after detach, and no keys are wanted then.
    bool wantsKeys() override { return m_windows->widget() && m_windows->widget()->isViewActive(); }
    bool isHostKey(QKeyEvent* event) override
    {
        // A key goes to the host as well if the embedded view says so or if it is a close shortcut
        // such as Ctrl+Q.
        return m_windows->widget() && (m_windows->widget()->isHostKey(event) || isCloseShortcut(event));
    }

private:
    ZuPluginViewWindows* m_windows;
};

int references(ZuObject* object)
{
    return object->referenceCount();
}

} // namespace

TEST(PluginViewWindows, EmbedsTheMainViewAtTheHostsCorner)
{
    ASSERT_NE(XServerEnvironment::application(), nullptr);
    TestXServer& server = *XServerEnvironment::server();
    const unsigned long host = server.createForeignWindow(kHostGeometry, kHostFill);
    ASSERT_NE(host, 0UL);
    auto* instance = new FakeInstance(&makeEditView);
    ZuPluginViewWindows windows(nullptr, instance, kViewWidth, kViewHeight, QStringLiteral("EditorCovaView"));
    EXPECT_EQ(windows.widget(), nullptr);
    EXPECT_EQ(references(instance), 1) << "not retained before attach";

    windows.attach(handle(host));
    // Attaching again to the same host must change nothing: the count of views stays at 1 and no
    // further reference is taken.
    windows.attach(handle(host));
    EXPECT_TRUE(windows.isAttached());
    EXPECT_EQ(instance->views, 1) << "the view is made once";
    ASSERT_NE(windows.widget(), nullptr);
    EXPECT_EQ(windows.widget()->parentWindow(), handle(host));
    // One reference of the attached windows, one of the view's owner link.
    EXPECT_EQ(references(instance), 3);

    // The cast holds because makeEditView is the maker given to this instance.
    auto* view = static_cast<EditView*>(windows.widget()->widget());
    // winId() makes the native window if there is none yet, so windowHandle() can be used further
    // down.
    const unsigned long ours = view->winId();
    const QRect corner(0, 0, kViewWidth, kViewHeight);
    // The X server handles reparenting and mapping in its own time, so the state is polled. It is
    // an ASSERT because the checks that follow need the window in place.
    ASSERT_TRUE(spinUntil([&] {
        return server.parentOf(ours) == host && server.isViewable(ours) && server.geometry(ours) == corner;
    })) << "parent " << server.parentOf(ours);
    // Compares the full list, so an additional window between the host's and the view's would fail
    // here.
    EXPECT_EQ(server.children(host), QList<unsigned long>{ours});
    EXPECT_TRUE(server.isFrameless(ours));
    EXPECT_EQ(view->windowHandle()->property("_q_embedded_native_parent_handle").value<WId>(), WId(host));

    // The grab: the view's background inside its 1024 x 730, the host's
    // fill beyond.
    const QRgb background = view->palette().color(QPalette::Window).rgb() & RGB_MASK;
    const QRgb fill = kHostFill.rgb() & RGB_MASK;
    // The corner points lie three pixels inside the edges (1021 = 1024 - 3, 727 = 730 - 3), with
    // one more in the middle of the width.
    const QList<QPoint> inside = {QPoint(2, 2), QPoint(1021, 2), QPoint(2, 727), QPoint(1021, 727), QPoint(512, 600)};
    // Starts two pixels past the view's size (1026 and 732) and ends at the host's last pixel,
    // 1199, 819.
    const QList<QPoint> outside = {QPoint(1026, 2), QPoint(2, 732), QPoint(1100, 700), QPoint(1199, 819)};
    QImage grab;
    // Waits for the view to be painted. The result is ignored because the loops below check the
    // last grab again and name the point that is wrong.
    spinUntil([&] {
        grab = server.grab(host);
        for (const QPoint& p : inside) {
            if (colorAt(grab, p) != background)
                return false;
        }
        return true;
    });
    const QString folder = orvanta::test::buildDir() + QStringLiteral("/snapshots");
    QDir().mkpath(folder);
    // Saved ahead of the colour checks, so a failing run leaves the picture to look at.
    EXPECT_TRUE(grab.save(folder + QStringLiteral("/plugin-embedded.png")));
    ASSERT_EQ(grab.size(), kHostGeometry.size());
    for (const QPoint& p : inside) {
        SCOPED_TRACE(QStringLiteral("inside %1, %2").arg(p.x()).arg(p.y()).toStdString());
        EXPECT_EQ(colorAt(grab, p), background);
    }
    for (const QPoint& p : outside) {
        SCOPED_TRACE(QStringLiteral("outside %1, %2").arg(p.x()).arg(p.y()).toStdString());
        EXPECT_EQ(colorAt(grab, p), fill);
    }

    // The host resizes its editor.
    windows.resizeView(1100, 760);
    EXPECT_TRUE(spinUntil([&] { return server.geometry(ours) == QRect(0, 0, 1100, 760); }));

    // Detach deletes the view and releases the instance once; a second
    // attach embeds a new view.
    QPointer<QWidget> first(view);
    windows.detach();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(windows.isAttached());
    EXPECT_EQ(windows.widget(), nullptr);
    // Both references are given back, the attached windows' and the view's: 3 goes down to 1.
    EXPECT_EQ(references(instance), 1);
    EXPECT_TRUE(spinUntil([&] { return server.children(host).isEmpty(); })) << "no child of ours is left";

    windows.attach(handle(host));
    EXPECT_EQ(instance->views, 2);
    ASSERT_NE(windows.widget(), nullptr);
    const unsigned long second = windows.widget()->widget()->winId();
    EXPECT_TRUE(spinUntil([&] {
        // The new view starts at the size given to the constructor again, not at the 1100 x 760
        // the first one was resized to.
        return server.children(host) == QList<unsigned long>{second} && server.isViewable(second)
               && server.geometry(second) == corner;
    }));
    windows.detach();
    EXPECT_TRUE(spinUntil([&] { return server.children(host).isEmpty(); }));
    EXPECT_EQ(references(instance), 1);
    instance->release();
}

TEST(PluginViewWindows, WithoutAWidgetNothingIsReparented)
{
    TestXServer& server = *XServerEnvironment::server();
    const unsigned long host = server.createForeignWindow(kHostGeometry, kHostFill);
    struct Case
    {
        const char* name;
        FakeInstance::Maker maker;
        bool hasInterface;
    };
    // The null maker gives an empty function, so createView() answers null; the second maker gives
    // an interface whose widget is null.
    const Case cases[] = {
        {"no user interface", nullptr, false},
        {"a user interface without a widget", [](FakeInstance*) { return new WidgetlessInterface; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* instance = new FakeInstance(c.maker);
        {
            // Lives in a block of its own, so that its destructor runs without a detach() call and
            // the count can be checked afterwards.
            ZuPluginViewWindows windows(nullptr, instance, kViewWidth, kViewHeight, QString());
            windows.attach(handle(host));
            EXPECT_TRUE(windows.isAttached());
            EXPECT_EQ(windows.widget() != nullptr, c.hasInterface);
            // The test's reference and the attached windows' one. No view holds a link to the
            // instance here, so it is 2 and not 3.
            EXPECT_EQ(references(instance), 2);
            // There is no widget to resize, and the call has to get by without one.
            windows.resizeView(800, 600);
            windows.attach(handle(host));
            // An interface once given is kept, so the second attach does not ask again: 1 view.
            // With null there is nothing to keep, so both attaches ask: 2.
            EXPECT_EQ(instance->views, c.hasInterface ? 1 : 2) << "asked again while it gave none";
            EXPECT_EQ(references(instance), 2);
            EXPECT_TRUE(server.children(host).isEmpty());
        }
        EXPECT_EQ(references(instance), 1) << "destruction detaches";
        instance->release();
    }
}

TEST(PluginViewWindows, KeysReachTheViewAndWhatItLeavesReachesTheHost)
{
    TestXServer& server = *XServerEnvironment::server();
    const unsigned long host = server.createForeignWindow(kHostGeometry, kHostFill);
    auto* instance = new FakeInstance(&makeEditView);
    // Held by pointer so that the test can destroy the key view first and the windows after it.
    auto windows = std::make_unique<ZuPluginViewWindows>(nullptr, instance, kViewWidth, kViewHeight,
                                                          QStringLiteral("EditorCovaView"));
    auto keys = std::make_unique<EmbeddingKeyView>(windows.get());
    keys->startKeyForwarding();
    windows->attach(handle(host));
    ASSERT_NE(windows->widget(), nullptr);
    auto* view = static_cast<EditView*>(windows->widget()->widget());
    // Set before the window is active. Qt remembers the choice and gives the edit the focus on
    // activation, which the wait below checks.
    view->edit->setFocus();
    const unsigned long ours = view->winId();
    ASSERT_TRUE(spinUntil([&] { return server.parentOf(ours) == host && server.isViewable(ours); }));
    server.focus(ours);
    ASSERT_TRUE(spinUntil([&] { return view->isActiveWindow() && QApplication::focusWidget() == view->edit; }));
    // Empties the host's record of key presses, so that what is collected from here on comes from
    // the keys typed below.
    server.takeKeyPresses(host);

    ASSERT_TRUE(server.typeKey(XK_a));
    ASSERT_TRUE(server.typeKey(XK_b, {XK_Shift_L}));
    ASSERT_TRUE(server.typeKey(XK_1));
    EXPECT_TRUE(spinUntil([&] { return view->edit->text() == QStringLiteral("aB1"); })) << view->edit->text().toStdString();
    // Shift alone is nobody's and goes on; the letters stay from the host.
    QList<unsigned long> hostKeys;
    EXPECT_TRUE(spinUntil([&] {
        // Added up over the polls, because a call takes out what has arrived so far and the next
        // one would not return it again.
        hostKeys += server.takeKeyPresses(host);
        return hostKeys.contains(XK_Shift_L);
    }));
    // The whole list is compared, so an a, b or 1 that leaked to the host would fail the test.
    EXPECT_EQ(hostKeys, QList<unsigned long>{XK_Shift_L});

    // Ctrl+Q is Qt's and the host's.
    view->keys.clear();
    hostKeys.clear();
    ASSERT_TRUE(server.typeKey(XK_q, {XK_Control_L}));
    EXPECT_TRUE(spinUntil([&] {
        hostKeys += server.takeKeyPresses(host);
        return hostKeys.contains(XK_q);
    }));
    const std::pair<int, Qt::KeyboardModifiers> controlQ(Qt::Key_Q, Qt::ControlModifier);
    // Searched for and not compared as a whole list, because the press of Control itself may be
    // recorded too.
    EXPECT_NE(std::find(view->keys.begin(), view->keys.end(), controlQ), view->keys.end());

    // Keys the line edit leaves go on to the host; the keypad's Enter and
    // Page Down arrive as themselves.
    view->keys.clear();
    hostKeys.clear();
    ASSERT_TRUE(server.typeKey(XK_F5));
    ASSERT_TRUE(server.typeKey(XK_KP_Enter));
    ASSERT_TRUE(server.typeKey(XK_Next));
    EXPECT_TRUE(spinUntil([&] {
        hostKeys += server.takeKeyPresses(host);
        // Waits for both sides, since a key reaches the host and the line edit by different ways
        // and neither arrival proves the other.
        return hostKeys.contains(XK_F5) && view->keys.size() >= 3;
    }));
    std::vector<int> seen;
    for (const auto& key : view->keys)
        seen.push_back(key.first);
    // The keypad's Enter must come as Key_Enter, not as the main Key_Return, and the order must be
    // the order of typing.
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_F5, Qt::Key_Enter, Qt::Key_PageDown}));
    EXPECT_EQ(view->edit->text(), QStringLiteral("aB1")) << "no key arrived twice";

    // With forwarding stopped the hook stays and keys go to the host; once
    // the key view is gone, Qt gets them itself.
    keys->stopKeyForwarding();
    hostKeys.clear();
    ASSERT_TRUE(server.typeKey(XK_c));
    EXPECT_TRUE(spinUntil([&] {
        hostKeys += server.takeKeyPresses(host);
        return hostKeys.contains(XK_c);
    }));
    keys.reset();
    ASSERT_TRUE(server.typeKey(XK_d));
    // The missing c shows that the key typed while forwarding was stopped went to the host and was
    // not inserted later.
    EXPECT_TRUE(spinUntil([&] { return view->edit->text() == QStringLiteral("aB1d"); }))
        << view->edit->text().toStdString();

    // Destroying the windows while attached must also delete the view and give back both
    // references, so the test's own is left.
    windows.reset();
    EXPECT_EQ(references(instance), 1);
    instance->release();
}
