// The main window base: initial look, size policies, resource locations,
// the about view, building once, deleting children that delete others, and
// what constructing and destroying a window does to the rest of the process.
#include "audio/driver/zuaudiosys.h"
#include "controls/optionmenulook.h"
#include "controls/zuguipanel.h"
#include "framework/zuapplicationbase.h"
#include "framework/zunodedocument.h"
#include "framework/zuresourcebundle.h"
#include "plugins/zugenericplugaboutview.h"
#include "plugins/zugenericplugview.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

class CountingView : public ZuGenericPlugView
{
public:
    // The counter for setting changes belongs to the caller, so it can be read after the window is
    // destroyed and shared by several windows. Passing none leaves the changes uncounted.
    explicit CountingView(ZuObject* owner = nullptr, int* settingChanges = nullptr)
        : ZuGenericPlugView(owner), m_settingChanges(settingChanges)
    {
    }
    void createUserInterface() override { ++builds; }
    void decorateAboutView(QWidget*) override { ++decorations; }
    void aboutViewClosing() override { ++closings; }
    void applicationSettingChanged() override
    {
        if (m_settingChanges)
            ++*m_settingChanges;
    }
    int builds = 0;
    int decorations = 0;
    int closings = 0;

private:
    int* m_settingChanges;
};

// The stand-alone application object as windows see it.
class StandAloneApplication : public ZuApplicationBase
{
public:
    // The object is announced as the stand-alone application only between construction and
    // destruction, so a window's place relative to that span decides whether it finds one.
    StandAloneApplication() { setStandAloneApplication(this); }
    ~StandAloneApplication() override { setStandAloneApplication(nullptr); }
};

// Each name is logged before the base class does its work, so the log keeps the order in which the
// calls came in.
class LoggingAudioSys : public ZuAudioSys
{
public:
    void suspend() override
    {
        log << "suspend";
        ZuAudioSys::suspend();
    }
    void resume() override
    {
        log << "resume";
        ZuAudioSys::resume();
    }
    QStringList log;
};

// Truncating lets a second call replace the skin at the same path. The file is closed when the
// function returns, so a reader afterwards sees the full text. The result is false if opening or
// writing fails.
bool writeSkin(const QString& path, const QByteArray& panels)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write("<xml><ZuGuiPanel>" + panels + "</ZuGuiPanel></xml>") > 0;
}

// Deletes its sibling when deleted, as a widget owning another's lifetime does.
class TakingSibling : public QObject
{
public:
    TakingSibling(QObject* parent, QObject* sibling) : QObject(parent), m_sibling(sibling) {}
    ~TakingSibling() override { delete m_sibling.data(); }

private:
    // The pointer turns null if the sibling is deleted first, and deleting null does nothing, so
    // either order of destruction works.
    QPointer<QObject> m_sibling;
};

class CountedOwner : public ZuObject
{
public:
    explicit CountedOwner(bool* deleted) : m_deleted(deleted) {}
    ~CountedOwner() override { *m_deleted = true; }

private:
    // The flag lies outside the object because it has to be read after the object is gone.
    bool* m_deleted;
};

} // namespace

TEST(ZuGenericPlugView, StartsAsOrvantaAtFixedInitialSize)
{
    CountingView view;
    EXPECT_EQ(view.windowTitle(), "Orvanta");
    EXPECT_EQ(view.objectName(), "ZuGenericPlugView");
    EXPECT_EQ(view.size(), QSize(1024, 730));
    EXPECT_EQ(view.minimumSize(), QSize(1024, 730));
    EXPECT_EQ(view.maximumSize(), QSize(1024, 730));
    // The option menu look is read through free functions, not from the view, so these checks
    // cover what the window's constructor set beyond itself.
    EXPECT_EQ(optionMenuBackgroundColor(), QColor("#f0f0f0"));
    EXPECT_EQ(optionMenuSelectionColor(), QColor("#204080"));
    EXPECT_EQ(optionMenuArrowImage(), ":/images/menuarrow.png");
    EXPECT_EQ(view.widget(), &view);
}

TEST(ZuGenericPlugView, ResizablePolicies)
{
    struct Case
    {
        bool resizable;
        QSize minimum;
        QSize maximum;
    };
    // The two policies share the minimum and differ in the maximum: a fixed window has both limits
    // equal, while a resizable one gets Qt's largest widget size.
    const Case cases[] = {
        {false, QSize(1024, 730), QSize(1024, 730)},
        {true, QSize(1024, 730), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)},
    };
    for (const Case& c : cases) {
        CountingView view;
        view.setResizable(c.resizable, 1024, 730);
        EXPECT_EQ(view.isResizable(), c.resizable);
        EXPECT_EQ(view.minimumSize(), c.minimum);
        EXPECT_EQ(view.maximumSize(), c.maximum);
        EXPECT_EQ(view.size(), QSize(1024, 730)) << "the policy never resizes the window";
        // Qt clamps a widget to its size limits, so a fixed window reaches 1200 by 800 only if
        // resizeView moves its limits along.
        view.resizeView(1200, 800);
        EXPECT_EQ(view.size(), QSize(1200, 800));
        // Both sides are booleans. A fixed window must have its maximum at 1200 by 800, and a
        // resizable one must not, its maximum staying unbounded.
        EXPECT_EQ(view.maximumSize() == QSize(1200, 800), !c.resizable)
            << "a fixed window stays fixed at its new size";
    }
}

TEST(ZuGenericPlugView, PathForNamesItKnows)
{
    struct Case
    {
        const char* name;
        int skin;
        const char* path;
    };
    // Skin numbers count from 0 but file names from 1, so number 2 gives skin3.xml. The names are
    // case-sensitive: "skin" is as unknown as "Unknown" and gives an empty path.
    const Case cases[] = {
        {"Style", 0, ":/images/stylesheet.txt"},
        {"Image", 0, ":/images"},
        {"Skin", 0, ":/images/skin1.xml"},
        {"Skin", 2, ":/images/skin3.xml"},
        {"skin", 0, ""},
        {"Unknown", 0, ""},
    };
    for (const Case& c : cases) {
        CountingView view;
        view.setSkinNumber(c.skin);
        EXPECT_EQ(view.pathFor(c.name), QString(c.path)) << c.name;
    }
}

TEST(ZuGenericPlugView, BuildsTheUserInterfaceOnce)
{
    CountingView view;
    EXPECT_FALSE(view.isBuilt());
    view.buildView();
    view.buildView();
    EXPECT_EQ(view.builds, 1);
    EXPECT_TRUE(view.isBuilt());
}

TEST(ZuGenericPlugView, AboutViewOpensOnceAndClosesOnClick)
{
    CountingView view;
    view.showAboutView();
    // A guarded pointer lets the test see the object disappear later, when the view itself has
    // already forgotten it.
    QPointer<ZuGenericPlugAboutView> about = view.aboutView();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->parentWidget(), &view);
    EXPECT_FALSE(about->autoFillBackground());
    view.showAboutView();
    EXPECT_EQ(view.aboutView(), about.data()) << "a second call does nothing";
    EXPECT_EQ(view.decorations, 1);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the effects can be checked at once.
    QCoreApplication::sendEvent(about, &press);
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(view.aboutView(), nullptr);
    EXPECT_EQ(view.closings, 1);
    EXPECT_TRUE(about->isHidden());
    // No event loop runs here, so the deferred deletion is carried out by hand. Until then the
    // about view is only hidden and detached, which lets it finish handling the very click that
    // closed it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(about) << "deleted later";

    view.showAboutView();
    EXPECT_NE(view.aboutView(), nullptr) << "a later call makes a new one";
    EXPECT_EQ(view.decorations, 2);
}

TEST(ZuGenericPlugView, DeletesChildrenThatDeleteEachOther)
{
    bool ownerDeleted = false;
    auto* owner = new CountedOwner(&ownerDeleted);
    auto* view = new CountingView(owner);
    // The test gives up its own reference, leaving the window's as the last. The owner must
    // therefore survive this call and go with the window.
    owner->release();
    EXPECT_FALSE(ownerDeleted) << "the window holds a reference";

    // A list of the children taken before deleting would hold "first" after
    // the widget's grandchild has deleted it, and "second" after "first" has.
    QPointer<QObject> second = new QObject(view);
    auto* first = new TakingSibling(view, second);
    auto* widget = new QWidget(view);
    // Nested one level down, this object starts a chain: deleting widget deletes it, it deletes
    // first, and first deletes second. Three of the view's direct children can so vanish in one
    // step.
    new TakingSibling(widget, first);
    view->showAboutView();

    delete view;
    EXPECT_TRUE(ownerDeleted);
    EXPECT_FALSE(second);
}

TEST(ZuGenericPlugView, DeleteChildWidgetsLeavesNoWidget)
{
    CountingView view;
    auto* outer = new QWidget(&view);
    new QWidget(outer);
    new QWidget(&view);
    view.showAboutView();
    view.deleteChildWidgets();
    // findChild searches the whole tree, so the nested widget and the open about view have to be
    // gone too.
    EXPECT_EQ(view.findChild<QWidget*>(), nullptr);
    EXPECT_NE(view.findChild<QObject*>(), nullptr) << "non-widget children stay";
}

TEST(ZuGenericPlugView, AWindowSetsTheNodeDocumentTags)
{
    // The tags are process-wide. Setting them to other values first shows that constructing the
    // window changes them, and the same values are put back at the end for later tests.
    setNodeElementTag(QStringLiteral("ZuNode"));
    setClassNameTags(false);
    CountingView view;
    EXPECT_EQ(nodeElementTag(), "ZuGenericPlugNode");
    EXPECT_TRUE(classNameTags());
    setNodeElementTag(QStringLiteral("ZuNode"));
    setClassNameTags(false);
}

TEST(ZuGenericPlugView, ListensToTheStandAloneApplicationWhileItLives)
{
    int changes = 0;
    {
        // Locals are destroyed in reverse order, so this window also outlives the application
        // object it never listened to.
        CountingView before(nullptr, &changes);
        StandAloneApplication application;
        application.setSetting("first");
        EXPECT_EQ(changes, 0) << "a window made before the application object does not listen";
        {
            CountingView view(nullptr, &changes);
            application.setSetting("second");
            EXPECT_EQ(changes, 1);
        }
        application.setSetting("third");
        EXPECT_EQ(changes, 1) << "the destroyed window left the listeners";
    }
    // The application object is gone by now, so this window is constructed with none to listen to.
    CountingView without(nullptr, &changes);
    EXPECT_EQ(changes, 1);
}

TEST(ZuGenericPlugView, DestructionPausesTheAudioAndDropsTheSkinCache)
{
    QTemporaryDir dir;
    const QString skin = dir.filePath("skin.xml");
    ASSERT_TRUE(writeSkin(skin, "<object name=\"first\"/>"));
    // The skin cache is shared by the process. Emptying it makes the first build read the file
    // written above, whatever ran before.
    ZuGuiPanel::releaseSkinCache();
    ZuGuiPanel reader(nullptr);
    ASSERT_TRUE(reader.buildFromFile(skin, "first", false)) << "the skin is read and cached";
    ASSERT_TRUE(writeSkin(skin, "<object name=\"second\"/>"));
    // The file now holds only "second", so this failure shows that the old text still comes from
    // the cache. Without it, the success after the window's destruction would prove nothing.
    ASSERT_FALSE(reader.buildFromFile(skin, "second", false)) << "the cached text is used";

    auto* audio = new LoggingAudioSys;
    {
        // The inner scope ends the window's life before the log is read. The log is still empty
        // inside it, so the two entries come from destruction and not from construction.
        CountingView view;
        EXPECT_TRUE(audio->log.isEmpty());
    }
    EXPECT_EQ(audio->log, QStringList({"suspend", "resume"})) << "a block in flight finishes first";
    EXPECT_TRUE(reader.buildFromFile(skin, "second", false)) << "the skin is read afresh";
    audio->release();
    ZuGuiPanel::releaseSkinCache();

    CountingView withoutAudio; // destroyed without an audio system
}

TEST(ZuGenericPlugView, TheResourceBundleHoldsItsImages)
{
    // The bundle is registered directly, so the lookups below do not depend on a window having
    // been made first.
    registerResourceBundle();
    for (const char* name : {"aboutview.png", "menuarrow.png", "checkmark.png"}) {
        const QImage image(QStringLiteral(":/images/") + name);
        EXPECT_FALSE(image.isNull()) << name;
    }
    // These are text files, so only their presence is checked, while the images above must also
    // decode.
    for (const char* name : {"stylesheet.txt", "skin1.xml"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/images/") + name)) << name;

    CountingView view;
    view.showAboutView();
    ASSERT_NE(view.aboutView(), nullptr);
    EXPECT_EQ(view.aboutView()->size(), QImage(QStringLiteral(":/images/aboutview.png")).size());
    // An image that failed to load has an empty size, which an empty about view would match; this
    // rules that out.
    EXPECT_FALSE(view.aboutView()->size().isEmpty());
}
