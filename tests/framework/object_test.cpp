// Reference counting and owner chains of framework objects.
#include "framework/zuobject.h"

#include <gtest/gtest.h>

namespace {

// Counts deletions and releases itself again from its destructor, as a
// member holding a back reference would.
class TrackedObject : public ZuObject
{
public:
    // The counter belongs to the test and must outlive the object, because the destructor writes
    // to it.
    explicit TrackedObject(int* deletions, bool releaseInDestructor = false)
        : ZuObject(QStringLiteral("Tracked"), nullptr),
          m_deletions(deletions), m_releaseInDestructor(releaseInDestructor)
    {
    }
    // Counts before releasing, so a second deletion set off by that release would show as a count
    // of 2.
    ~TrackedObject() override
    {
        ++*m_deletions;
        if (m_releaseInDestructor)
            release();
    }

private:
    int* m_deletions;
    bool m_releaseInDestructor;
};

// Works out the count from retain(), which returns the new one: at one reference it gives 2 - 1 =
// 1, and release() restores it. The object must hold a reference already, or the release here
// would delete it.
int countOf(ZuObject* object)
{
    const int count = object->retain() - 1;
    object->release();
    return count;
}

} // namespace

TEST(ZuObject, NamesAndOwnerFromConstructors)
{
    // Without a name argument the object is called "ZuObject".
    ZuObject owner(nullptr);
    ZuObject named(QStringLiteral("ZuMediaProject"), &owner);
    EXPECT_EQ(owner.name(), QStringLiteral("ZuObject"));
    EXPECT_EQ(named.name(), QStringLiteral("ZuMediaProject"));
    EXPECT_EQ(named.ownerObject(), &owner);
    named.setName(QStringLiteral("Other"));
    EXPECT_EQ(named.name(), QStringLiteral("Other"));
    named.setOwnerObject(nullptr);
    EXPECT_EQ(named.ownerObject(), nullptr);
}

TEST(ZuObject, RetainAndReleaseCountReferences)
{
    int deletions = 0;
    auto* object = new TrackedObject(&deletions);
    // A new object starts with one reference, owned by its creator.
    EXPECT_EQ(countOf(object), 1);
    EXPECT_EQ(object->retain(), 2);
    EXPECT_EQ(object->release(), object);  // from 2: still alive
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->release(), nullptr); // from 1: deleted
    EXPECT_EQ(deletions, 1);
}

TEST(ZuObject, ReleaseDuringDestructionDoesNotDeleteAgain)
{
    int deletions = 0;
    auto* object = new TrackedObject(&deletions, true);
    // The count reaches zero here and the destructor calls release() once more on the object being
    // destroyed. That inner call must not delete.
    EXPECT_EQ(object->release(), nullptr);
    EXPECT_EQ(deletions, 1);
}

TEST(ZuObject, OwnerObjectFollowsChainWhenTopMost)
{
    ZuObject root(nullptr);
    ZuObject selfOwned(nullptr);
    // A walk that stopped only at a null owner would circle here for ever.
    selfOwned.setOwnerObject(&selfOwned);
    ZuObject middle(QStringLiteral("Middle"), &root);
    ZuObject leaf(QStringLiteral("Leaf"), &middle);
    ZuObject underSelfOwned(QStringLiteral("Under"), &selfOwned);

    // With topMost set, leaf goes through middle to root and yields root, which has no owner. Root
    // asked about itself yields null, not itself.
    struct Case {
        const char* what;
        ZuObject* object;
        bool topMost;
        ZuObject* expected;
    } cases[] = {
        {"no owner", &root, true, nullptr},
        {"owner is itself", &selfOwned, true, &selfOwned},
        {"direct owner", &leaf, false, &middle},
        {"top of chain", &leaf, true, &root},
        {"one step", &middle, true, &root},
        {"chain ends at a self-owned object", &underSelfOwned, true, &selfOwned},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->ownerObject(c.topMost), c.expected) << c.what;
}
