// The garbage collector deletes what it holds, once, when told and when it dies.
#include "framework/zugarbagecollector.h"

#include <gtest/gtest.h>
#include <QPointer>

TEST(GarbageCollector, DeletesOnTimerShotAndOnDestruction)
{
    auto* collector = new ZuGarbageCollector;
    QPointer<QObject> first = new QObject;
    QPointer<QObject> second = new QObject;
    collector->collect(first);
    collector->collect(first); // listed once, deleted once
    collector->collect(nullptr);
    EXPECT_EQ(collector->pendingCount(), 1);

    collector->timerShot();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(collector->pendingCount(), 0);

    collector->collect(second);
    delete collector;
    EXPECT_TRUE(second.isNull());
}

TEST(GarbageCollector, SkipsObjectsDeletedElsewhere)
{
    ZuGarbageCollector collector;
    auto* gone = new QObject;
    QPointer<QObject> kept = new QObject;
    collector.collect(gone);
    collector.collect(kept);
    delete gone;
    collector.timerShot();
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(collector.pendingCount(), 0);
}

TEST(GarbageCollector, ObjectsDeletingEachOther)
{
    // The parent deletes its child first; the child's entry must then be skipped.
    ZuGarbageCollector collector;
    auto* parent = new QObject;
    QPointer<QObject> child = new QObject(parent);
    collector.collect(parent);
    collector.collect(child);
    collector.timerShot();
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(collector.pendingCount(), 0);
}
