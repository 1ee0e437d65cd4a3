// Container templates and their iterators.
#include "framework/sdkbase/tarraybase.h"
#include "framework/sdkbase/tlinkedlist.h"
#include "framework/sdkbase/torderedarray.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Tarvik;

namespace {

// Searches go by key; the tag tells entries with equal keys apart.
struct Entry
{
    std::uint64_t key;
    std::uint64_t tag;
};

// Reads a container in iterator order, so a single comparison checks both content and order. The
// caller owns the iterator that newIterator() makes.
std::vector<std::uint64_t> tagsOf(const TContainer<Entry>& container)
{
    std::vector<std::uint64_t> tags;
    std::unique_ptr<TIterator<Entry>> it(container.newIterator());
    while (!it->done())
        tags.push_back(it->next().tag);
    return tags;
}

using Tags = std::vector<std::uint64_t>;

} // namespace

// Sorted by key, the entries have keys 1, 2, 2, 5, 5, 5, 9. Equal keys keep the order of adding,
// so the tags of key 5 stay 1, 3, 6.
TEST(OrderedArray, KeepsKeyOrderAndRegistrationOrderWithinAKey)
{
    TOrderedArray<Entry> array;
    EXPECT_EQ(array.capacity(), 0);
    const Entry added[] = {{5, 1}, {2, 2}, {5, 3}, {9, 4}, {2, 5}, {5, 6}, {1, 7}};
    for (const Entry& e : added)
        EXPECT_TRUE(array.add(e));
    EXPECT_EQ(tagsOf(array), (Tags{7, 2, 5, 1, 3, 6, 4}));
    // The first add reserves a whole growth step, and seven entries stay within it.
    EXPECT_EQ(array.capacity(), TOrderedArray<Entry>::kGrowthStep);

    struct Case
    {
        std::uint64_t key;
        std::int32_t find;
        std::int32_t upperBound;
        std::int32_t occurrences;
        std::uint64_t lookupTag;
    };
    // find gives the first index of a key or -1, upperBound the index after the last entry whose
    // key is not greater. Key 5 sits at 3 to 5, so 3, 6 and three occurrences. Key 3 is absent:
    // upperBound is still 3, where it would be inserted, and lookup answers the null element with
    // tag 0.
    const Case cases[] = {
        {0, -1, 0, 0, 0}, {1, 0, 1, 1, 7}, {2, 1, 3, 2, 2}, {3, -1, 3, 0, 0},
        {5, 3, 6, 3, 1},  {9, 6, 7, 1, 4}, {10, -1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(array.find(c.key), c.find);
        EXPECT_EQ(array.upperBound(c.key), c.upperBound);
        EXPECT_EQ(array.occurrences(c.key), c.occurrences);
        EXPECT_EQ(array.contains(c.key), c.occurrences > 0);
        EXPECT_EQ(array.lookup(c.key).tag, c.lookupTag);
    }
}

TEST(OrderedArray, SmallArraysSearchLikeLargeOnes)
{
    // Up to three elements are scanned, more are bisected: same answers.
    for (std::uint64_t size = 1; size <= 8; ++size) {
        TOrderedArray<Entry> array;
        for (std::uint64_t i = 0; i < size; ++i)
            array.add({i * 2, i});
        // The keys stored are even, 0 to size * 2 - 2, so this range tries each hit, each gap
        // between them and two keys past the end.
        for (std::uint64_t key = 0; key <= size * 2; ++key) {
            SCOPED_TRACE(testing::Message() << "size " << size << " key " << key);
            const bool present = key % 2 == 0 && key < size * 2;
            EXPECT_EQ(array.find(key), present ? std::int32_t(key / 2) : -1);
            // With size 3 the keys are 0, 2, 4. Key 3 gives 3 / 2 + 1 = 2, after the 2; key 6
            // would give 4 and is held at the size, 3.
            EXPECT_EQ(array.upperBound(key), std::int32_t(std::min(size, key / 2 + 1)));
        }
    }
}

TEST(OrderedArray, GrowsByTenAndRemoves)
{
    TOrderedArray<Entry> array;
    for (std::uint64_t i = 0; i < 11; ++i)
        array.add({i, i});
    // The eleventh entry no longer fits the first ten places and brings a second step.
    EXPECT_EQ(array.capacity(), 20);

    // remove takes a key, removeAt an index. The second try finds no key 4 and changes nothing.
    EXPECT_TRUE(array.remove(4));
    EXPECT_FALSE(array.remove(4));
    EXPECT_TRUE(array.removeAt(0));
    // Nine entries are left, so 9 is the first index outside.
    EXPECT_FALSE(array.removeAt(9));
    EXPECT_FALSE(array.removeAt(-1));
    EXPECT_EQ(tagsOf(array), (Tags{1, 2, 3, 5, 6, 7, 8, 9, 10}));
    // The freed places hold the null element.
    EXPECT_EQ(array.at(9).tag, 0u);
    EXPECT_EQ(array.at(-1).tag, 0u);

    // Drops the entries but keeps the storage, so the capacity stays 20.
    array.removeAll();
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(array.total(), 0);
    EXPECT_EQ(array.capacity(), 20);
    EXPECT_EQ(array.at(0).key, 0u);
}

TEST(ArrayBase, GrowthSteps)
{
    struct Case
    {
        const char* name;
        std::int32_t initial;
        std::int32_t step;
        int adds;
        int accepted;
        std::int32_t capacity;
    };
    // With step 0 the third add is refused. Doubling from nothing ends at 20 for eleven entries;
    // starting from 1 it would end at 16. Step 4 goes 4, 8, 12 for nine entries, and a negative
    // initial capacity counts as 0.
    const Case cases[] = {
        {"never grows", 2, 0, 3, 2, 2},
        {"doubles from empty", 0, TArrayBase<Entry>::kGrowDouble, 11, 11, 20},
        {"doubles", 3, TArrayBase<Entry>::kGrowDouble, 4, 4, 6},
        {"fixed step", 0, 4, 9, 9, 12},
        {"negative initial capacity", -5, 4, 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArrayBase<Entry> array(c.initial, c.step);
        int accepted = 0;
        // Keys fall while tags rise, so the adds arrive in reverse key order.
        for (int i = 0; i < c.adds; ++i)
            accepted += array.add({std::uint64_t(c.adds - i), std::uint64_t(i)}) ? 1 : 0;
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(array.total(), c.accepted);
        EXPECT_EQ(array.capacity(), c.capacity);
    }
    // The plain array keeps insertion order.
    TArrayBase<Entry> plain;
    plain.add({3, 1});
    plain.add({1, 2});
    plain.add({3, 3});
    EXPECT_EQ(tagsOf(plain), (Tags{1, 2, 3}));
    // Two entries have key 3; lookup answers the one added first.
    EXPECT_EQ(plain.lookup(3).tag, 1u);
    EXPECT_EQ(plain.occurrences(3), 2);
}

// next() and previous() answer the element they leave and then move, so after next() current() is
// one further on.
TEST(ArrayIterator, WalksBothWaysAndRemovesWhereItStands)
{
    TOrderedArray<Entry> array;
    for (std::uint64_t i = 1; i <= 4; ++i)
        array.add({i, i * 10});
    std::unique_ptr<TIterator<Entry>> it(array.newIterator());

    EXPECT_EQ(it->current().tag, 10u);
    EXPECT_EQ(it->next().tag, 10u);
    EXPECT_EQ(it->current().tag, 20u);
    EXPECT_EQ(it->previous().tag, 20u);
    EXPECT_EQ(it->current().tag, 10u);
    // Steps back off the first element, which ends the walk just as running past the last one
    // does.
    it->previous();
    EXPECT_TRUE(it->done());
    EXPECT_EQ(it->current().tag, 0u); // outside: the null element

    // first() and last() bring an iterator that has run outside back in.
    it->last();
    EXPECT_EQ(it->current().tag, 40u);
    it->first();
    it->next();
    // Removing leaves the iterator on the element that moved into place.
    EXPECT_TRUE(array.removeAt(*it));
    EXPECT_EQ(it->current().tag, 30u);
    EXPECT_EQ(tagsOf(array), (Tags{10, 30, 40}));

    // An iterator of another container is refused.
    TOrderedArray<Entry> other;
    other.add({1, 1});
    std::unique_ptr<TIterator<Entry>> foreign(other.newIterator());
    // The foreign iterator stands on index 0, which is valid in this array too, so the refusal
    // must come from comparing the containers.
    EXPECT_FALSE(array.removeAt(*foreign));
    EXPECT_EQ(array.total(), 3);
}

TEST(LinkedList, AppendsTakesAndRemoves)
{
    TLinkedList<Entry> list;
    // Taking from an empty list answers the null element.
    EXPECT_EQ(list.takeFirst().tag, 0u);
    EXPECT_EQ(list.takeLast().tag, 0u);
    // The keys run 1, 0, 1, 0, 1: three entries with key 1, and tag 2 is the first with key 0.
    for (std::uint64_t i = 1; i <= 5; ++i)
        list.add({i % 2, i});
    EXPECT_EQ(list.total(), 5);
    EXPECT_EQ(list.capacity(), 5);
    EXPECT_EQ(tagsOf(list), (Tags{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.occurrences(1), 3);
    EXPECT_EQ(list.lookup(0).tag, 2u);
    EXPECT_EQ(list.at(4).tag, 5u);
    EXPECT_EQ(list.at(5).tag, 0u);

    // The tags go from 1 2 3 4 5 to 2 3 4 after both takes, to 3 4 after remove(0), and to 3 after
    // removeAt(1).
    EXPECT_EQ(list.takeFirst().tag, 1u);
    EXPECT_EQ(list.takeLast().tag, 5u);
    EXPECT_TRUE(list.remove(0)); // first with key 0: tag 2
    EXPECT_TRUE(list.removeAt(1)); // tag 4
    EXPECT_FALSE(list.removeAt(1));
    EXPECT_EQ(tagsOf(list), (Tags{3}));
    // The tail follows the removals: appending still works.
    list.add({7, 7});
    EXPECT_EQ(tagsOf(list), (Tags{3, 7}));
    list.removeAll();
    EXPECT_TRUE(list.isEmpty());
    // Adding after removeAll fails if either end of the list still points to a freed node.
    list.add({8, 8});
    // Taking the single node from the back has to clear the front as well.
    EXPECT_EQ(list.takeLast().tag, 8u);
    EXPECT_TRUE(list.isEmpty());
}

TEST(LinkedListIterator, WalksBothWaysAndRemovesWhereItStands)
{
    TLinkedList<Entry> list;
    for (std::uint64_t i = 1; i <= 4; ++i)
        list.add({i, i});
    std::unique_ptr<TIterator<Entry>> it(list.newIterator());
    it->last();
    EXPECT_EQ(it->previous().tag, 4u);
    EXPECT_EQ(it->current().tag, 3u);
    // Removing moves the iterator to the next node.
    EXPECT_TRUE(list.removeAt(*it));
    EXPECT_EQ(it->current().tag, 4u);
    EXPECT_TRUE(list.removeAt(*it));
    EXPECT_TRUE(it->done());
    EXPECT_FALSE(list.removeAt(*it));
    EXPECT_EQ(tagsOf(list), (Tags{1, 2}));
    list.add({9, 9}); // the tail was fixed when the last node went
    EXPECT_EQ(tagsOf(list), (Tags{1, 2, 9}));

    it->first();
    // Removing the head must move the front of the list to the next node, tag 2.
    EXPECT_TRUE(list.removeAt(*it));
    EXPECT_EQ(tagsOf(list), (Tags{2, 9}));
    it->first();
    it->previous();
    EXPECT_TRUE(it->done());
}

TEST(Containers, NewContainerIsEmptyAndOfTheSameKind)
{
    TOrderedArray<Entry> ordered;
    ordered.add({2, 1});
    // Made through the base interface, so the caller does not need to know the kind; it owns the
    // result.
    std::unique_ptr<TContainer<Entry>> fresh(ordered.newContainer());
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->isEmpty());
    // Keys are added in falling order, so the tags tell the kinds apart: a sorted array gives 2, 1
    // and a list 1, 2.
    fresh->add({5, 1});
    fresh->add({3, 2});
    EXPECT_EQ(tagsOf(*fresh), (Tags{2, 1})); // sorted: an ordered array

    TLinkedList<Entry> list;
    std::unique_ptr<TContainer<Entry>> freshList(list.newContainer());
    freshList->add({5, 1});
    freshList->add({3, 2});
    EXPECT_EQ(tagsOf(*freshList), (Tags{1, 2})); // appended: a list
}
