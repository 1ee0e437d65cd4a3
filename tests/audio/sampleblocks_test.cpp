/*
 * Checks how blocks of floats are taken from shared slabs and given back, and that audio buffers
 * lay out their channels in one such block. The slab count is shared by the whole process, so the
 * tests compare it with the value they found at the start. What a test takes it gives back with
 * the same count, or the slabs would not empty and later counts would be off.
 */
#include "audio/zuaudiobuffer.h"
#include "audio/zusampleblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uintptr_t kLine = 64;

bool onLine(const float* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % kLine == 0;
}

// Sizes no other test's buffers have, so each starts a slab of its own.
struct SizeCase
{
    // The count is in floats, the stride in bytes: the size rounded up to whole lines of 64. For
    // example 17 floats are 68 bytes and take 128, while 2000 floats are exactly 8000.
    size_t count;
    size_t stride;
};
const SizeCase kSizes[] = {{1, 64}, {17, 128}, {771, 3136}, {2000, 8000}};

void fill(float* block, size_t count, float value)
{
    for (size_t i = 0; i < count; ++i)
        block[i] = value;
}

TEST(SampleBlocksTest, blocksOfOneSizeLieSideBySideOnCacheLines)
{
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(c.count);
        std::vector<float*> blocks;
        // All three blocks are filled before any is checked, so a block reaching into its
        // neighbour would have overwritten the first or last value there.
        for (int i = 0; i < 3; ++i) {
            blocks.push_back(ZuSampleBlocks::take(c.count));
            fill(blocks.back(), c.count, float(i));
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_TRUE(onLine(blocks[i]));
            EXPECT_EQ(blocks[i][0], float(i)) << "blocks overlap";
            EXPECT_EQ(blocks[i][c.count - 1], float(i)) << "blocks overlap";
            if (i == 0)
                continue;
            // Under the address sanitizer a guard line follows each block.
            const std::ptrdiff_t step = reinterpret_cast<char*>(blocks[i]) - reinterpret_cast<char*>(blocks[i - 1]);
            EXPECT_TRUE(step == std::ptrdiff_t(c.stride) || step == std::ptrdiff_t(c.stride + kLine)) << step;
        }
        for (float* block : blocks)
            ZuSampleBlocks::give(block, c.count);
    }
}

TEST(SampleBlocksTest, givenBlocksAreReusedAndEmptySlabsFreed)
{
    constexpr size_t kCount = 333;
    const int slabs = ZuSampleBlocks::slabCount();
    std::vector<float*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(ZuSampleBlocks::take(kCount));
    EXPECT_EQ(ZuSampleBlocks::slabCount(), slabs + 1);
    // A block given back while its slab is still cut from is reused once
    // the slab is used up; until then the slab goes on.
    ZuSampleBlocks::give(blocks[1], kCount);
    float* next = ZuSampleBlocks::take(kCount);
    EXPECT_GT(next, blocks[3]);
    // Takes the place of the block already given back, so that the loop below gives each block
    // back exactly once.
    blocks[1] = next;
    for (float* block : blocks)
        ZuSampleBlocks::give(block, kCount);
    EXPECT_EQ(ZuSampleBlocks::slabCount(), slabs);
}

TEST(SampleBlocksTest, aFullSlabHandsOutAGivenBlockBeforeStartingAnother)
{
    constexpr size_t kCount = 345;
    // Keeps the loop from running on if the slab count never rose.
    constexpr int kMostBlocks = 4096;
    const int slabs = ZuSampleBlocks::slabCount();
    std::vector<float*> blocks;
    // Cut until a second slab starts: the first is then full.
    while (int(blocks.size()) < kMostBlocks && ZuSampleBlocks::slabCount() < slabs + 2)
        blocks.push_back(ZuSampleBlocks::take(kCount));
    ASSERT_EQ(ZuSampleBlocks::slabCount(), slabs + 2);
    // The last block is the only one in the second slab, so giving it back frees that slab and
    // leaves the full one.
    ZuSampleBlocks::give(blocks.back(), kCount);
    blocks.pop_back();
    EXPECT_EQ(ZuSampleBlocks::slabCount(), slabs + 1);
    // The neighbours of block 5 are filled first. After the reused block is written, the last
    // value of block 4 and the first of block 6 show whether it kept to its place.
    fill(blocks[4], kCount, 1.0f);
    fill(blocks[6], kCount, 1.0f);
    ZuSampleBlocks::give(blocks[5], kCount);
    float* again = ZuSampleBlocks::take(kCount);
    EXPECT_EQ(again, blocks[5]);
    EXPECT_EQ(ZuSampleBlocks::slabCount(), slabs + 1);
    fill(again, kCount, 2.0f);
    EXPECT_EQ(blocks[4][kCount - 1], 1.0f) << "blocks overlap";
    EXPECT_EQ(blocks[6][0], 1.0f) << "blocks overlap";
    blocks[5] = again;
    for (float* block : blocks)
        ZuSampleBlocks::give(block, kCount);
    EXPECT_EQ(ZuSampleBlocks::slabCount(), slabs);
}

TEST(SampleBlocksTest, largeBlocksStandAlone)
{
    // 573440 floats, a little over 2 MB. A block of this size gets no slab, so the count stays the
    // same while it is held.
    constexpr size_t kCount = 70 * 8192;
    const int slabs = ZuSampleBlocks::slabCount();
    float* block = ZuSampleBlocks::take(kCount);
    EXPECT_TRUE(onLine(block));
    fill(block, kCount, 0.5f);
    EXPECT_EQ(block[kCount - 1], 0.5f);
    EXPECT_EQ(ZuSampleBlocks::slabCount(), slabs);
    ZuSampleBlocks::give(block, kCount);
}

TEST(SampleBlocksTest, buffersHoldTheirChannelsInOneBlock)
{
    struct Case
    {
        int frames;
        int channels;
    };
    const Case cases[] = {{64, 1}, {256, 2}, {67, 6}, {8192, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << "x" << c.channels);
        ZuAudioBuffer buffer(c.frames, c.channels);
        EXPECT_TRUE(onLine(buffer.channel(0)));
        // Channels follow each other without padding. With 67 frames channel 1 starts 268 bytes
        // in, which is not on a line, so only channel 0 is checked for that.
        for (int ch = 1; ch < c.channels; ++ch)
            EXPECT_EQ(buffer.channel(ch), buffer.channel(0) + size_t(ch) * size_t(c.frames));
        EXPECT_EQ(buffer.channel(c.channels - 1)[c.frames - 1], 0.0f);
        // Changing the bus type lays the channels out anew: the buffer made with one channel now
        // has a second, and it must be zeroed as well.
        buffer.setBusType(kBusTypeStereo, 0);
        EXPECT_TRUE(onLine(buffer.channel(0)));
        EXPECT_EQ(buffer.channel(1)[c.frames - 1], 0.0f);
    }
}

} // namespace
