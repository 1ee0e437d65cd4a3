// Registration of process-wide services.
#include "framework/zusingleton.h"
#include "framework/zuobject.h"

#include <gtest/gtest.h>

namespace {

// Passes its own type to the template, which gives it an instance reference separate from that of
// OtherService.
class TestService : public ZuSingleton<TestService, ZuObject>
{
public:
    explicit TestService(ZuObject* owner = nullptr)
        : ZuSingleton(QStringLiteral("TestService"), owner)
    {
    }
};

class OtherService : public ZuSingleton<OtherService, ZuObject>
{
public:
    OtherService() : ZuSingleton(nullptr) {}
};

} // namespace

TEST(ZuSingleton, InstanceFollowsConstructionAndDestruction)
{
    EXPECT_EQ(TestService::instance(), nullptr);
    ZuObject owner(nullptr);
    {
        // The inner scope ends the service's life before the last check, while the owner, declared
        // outside, outlives it.
        TestService service(&owner);
        EXPECT_EQ(TestService::instance(), &service);
        EXPECT_EQ(service.name(), QStringLiteral("TestService"));
        EXPECT_EQ(service.ownerObject(), &owner);
        EXPECT_EQ(OtherService::instance(), nullptr); // one reference per class
    }
    EXPECT_EQ(TestService::instance(), nullptr);
}

// The latest construction wins. When the older object dies it must leave the reference alone,
// because that already points to the newer one.
TEST(ZuSingleton, NewerObjectStaysRegisteredWhenOlderDies)
{
    auto* first = new TestService;
    auto* second = new TestService;
    EXPECT_EQ(TestService::instance(), second);
    first->release();
    EXPECT_EQ(TestService::instance(), second);
    second->release();
    EXPECT_EQ(TestService::instance(), nullptr);
}

TEST(ZuSingleton, ReleaseThroughBaseClearsTheReference)
{
    ZuObject* service = new OtherService;
    EXPECT_EQ(OtherService::instance(), service);
    // The last release returns null, and destruction through the base pointer must still reach the
    // part that clears the reference.
    EXPECT_EQ(service->release(), nullptr);
    EXPECT_EQ(OtherService::instance(), nullptr);
}
