// The users of the entry points: the idle pump lives from the first init to
// the last exit, and an exit without init does nothing.
#include "entry/zuentryusers.h"
#include "framework/zupluginapplicationidle.h"

#include <gtest/gtest.h>

TEST(ZuEntryUsers, InitAndExitCountUsersOfTheIdlePump)
{
    struct Case
    {
        const char* calls; // i = init, e = exit
        int users;
        bool idleAlive;
    };
    const Case cases[] = {
        {"", 0, false},
        {"e", 0, false},
        {"i", 1, true},
        {"ie", 0, false},
        {"iie", 1, true},
        {"iiee", 0, false},
        {"iieee", 0, false},
        {"eei", 1, true},
        {"ieie", 0, false},
        {"iei", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        ZuPluginApplicationIdle* firstIdle = nullptr;
        for (const char* call = c.calls; *call; ++call) {
            if (*call == 'i') {
                ZuEntryUsers::initialise();
                if (!firstIdle)
                    firstIdle = ZuPluginApplicationIdle::instance();
                EXPECT_EQ(ZuPluginApplicationIdle::instance(), firstIdle)
                    << "one idle object while users remain";
            } else {
                ZuEntryUsers::exit();
                if (ZuEntryUsers::count() == 0)
                    firstIdle = nullptr;
            }
        }
        EXPECT_EQ(ZuEntryUsers::count(), c.users);
        EXPECT_EQ(ZuPluginApplicationIdle::instance() != nullptr, c.idleAlive);
        while (ZuPluginApplicationIdle::instance())
            ZuEntryUsers::exit();
    }
}
