// Application base: setting listeners, process-wide mode and names.
#include "framework/izuapplicationlistener.h"
#include "framework/zuapplicationbase.h"

#include <gtest/gtest.h>

namespace {

class CountingListener : public IZuApplicationListener
{
public:
    void applicationSettingChanged() override { ++calls; }
    int calls = 0;
};

// Removes itself when told, as a window closing during the notification would.
class LeavingListener : public IZuApplicationListener
{
public:
    // Keeps a plain pointer, so the application must outlive any notification. The test declares
    // the application first, which destroys it last.
    explicit LeavingListener(ZuApplicationBase* application) : m_application(application) {}
    void applicationSettingChanged() override
    {
        ++calls;
        // Changes the listener list while setSetting() is still notifying, so the notification
        // must cope with an entry vanishing during its own pass.
        m_application->removeListener(this);
    }
    int calls = 0;

private:
    ZuApplicationBase* m_application;
};

} // namespace

// Runs first: nothing in this process has set the mode yet.
TEST(ZuApplicationBase, ModeAndNamesBeforeAndAfterSetting)
{
    // Mode and names are static and shared by the whole process. These checks hold only while no
    // earlier test has set them, so a test that sets them must not be placed before this one.
    EXPECT_EQ(ZuApplicationBase::applicationMode(), 0);
    EXPECT_TRUE(ZuApplicationBase::applicationNameString().empty());
    EXPECT_TRUE(ZuApplicationBase::productNameString().empty());

    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
    EXPECT_EQ(ZuApplicationBase::applicationMode(), 3);
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    // Stand-alone has the value 0, the same as the mode before any setting, so the two states
    // cannot be told apart by applicationMode().
    EXPECT_EQ(ZuApplicationBase::applicationMode(), 0);

    ZuApplicationBase::setApplicationNameString("Orvanta");
    ZuApplicationBase::setProductNameString("Orvanta");
    ZuApplicationBase::setBundleIdentifier("com.tarvik.orvanta");
    EXPECT_EQ(ZuApplicationBase::applicationNameString(), "Orvanta");
    EXPECT_EQ(ZuApplicationBase::productNameString(), "Orvanta");
    EXPECT_EQ(ZuApplicationBase::bundleIdentifier(), "com.tarvik.orvanta");
}

TEST(ZuApplicationBase, SettingNotifiesOnChangeOnly)
{
    struct Step {
        const char* setting;
        int callsAfter;
    };
    // The counts are cumulative. A new object starts with an empty setting, so the first step
    // changes nothing; the repeated "Orvanta" stays at 1, and going back to empty is a change like
    // any other and gives 3.
    const Step steps[] = {{"", 0}, {"Orvanta", 1}, {"Orvanta", 1}, {"Mox3HostName", 2}, {"", 3}};
    ZuApplicationBase application;
    CountingListener listener;
    application.addListener(&listener);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.setting);
        application.setSetting(step.setting);
        EXPECT_EQ(application.setting(), step.setting);
        EXPECT_EQ(listener.calls, step.callsAfter);
    }
}

TEST(ZuApplicationBase, ListenerListKeepsDuplicatesAndRemovesAll)
{
    ZuApplicationBase application;
    CountingListener twice, other;
    application.addListener(&twice);
    application.addListener(nullptr);
    application.addListener(&other);
    application.addListener(&twice);
    application.setSetting("a");
    // The list holds twice, other, twice: one call for each entry, and the null listener was not
    // added.
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(other.calls, 1);

    // One call takes out both entries, so the next change leaves twice at 2 while other goes from
    // 1 to 2. Removing null or a listener that was never added has no effect.
    application.removeListener(&twice);
    application.removeListener(nullptr);
    CountingListener stranger;
    application.removeListener(&stranger);
    application.setSetting("b");
    EXPECT_EQ(twice.calls, 2);
    EXPECT_EQ(other.calls, 2);
}

TEST(ZuApplicationBase, ListenerMayLeaveWhileTold)
{
    ZuApplicationBase application;
    LeavingListener leaving(&application);
    application.addListener(&leaving);
    application.setSetting("a");
    // A second, different value would notify again if the listener were still listed; the count
    // staying at 1 shows that the removal took hold.
    application.setSetting("b");
    EXPECT_EQ(leaving.calls, 1);
}
