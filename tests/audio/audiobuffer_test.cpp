/*
 * Checks how an audio buffer derives its bus type from a channel count, what reshaping does to its
 * samples, and how one buffer is copied or added onto another of a different width or length.
 * Small helpers build sources whose samples reveal which channels went into a result. The mixing
 * tables run as copy and as add on a fresh destination holding a known start value, so an
 * overwritten, an added and an untouched sample can be told apart. Buffers are local to their
 * test, so the tests need no particular order.
 */
#include "audio/zuaudiobuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Marks a destination channel that has to keep its content. NaN cannot collide with a real
// expected sample, but it compares unequal even to itself, so it has to be detected with
// std::isnan and not with ==.
constexpr float kUntouched = std::numeric_limits<float>::quiet_NaN();
// Not zero, so a cleared channel differs from an untouched one, and not a whole number, so it
// cannot be mistaken for a value made by numbered().
constexpr float kDstStart = 0.5f;
constexpr int kFrames = 4;

// Channel k of a source holds k + 1 in every frame, so a sum shows which
// channels it took.
std::unique_ptr<ZuAudioBuffer> numbered(int channels, int frames = kFrames)
{
    // The buffer constructor takes frames first, while these helpers take channels first. Swapping
    // the two ints would still compile.
    auto buffer = std::make_unique<ZuAudioBuffer>(frames, channels);
    for (int c = 0; c < channels; ++c) {
        for (int f = 0; f < frames; ++f)
            buffer->channel(c)[f] = float(c + 1);
    }
    return buffer;
}

// Same value in all channels and frames, for destinations with a known start and for sources where
// the channel does not matter.
std::unique_ptr<ZuAudioBuffer> filled(int channels, float value, int frames = kFrames)
{
    auto buffer = std::make_unique<ZuAudioBuffer>(frames, channels);
    for (int c = 0; c < channels; ++c) {
        for (int f = 0; f < frames; ++f)
            buffer->channel(c)[f] = value;
    }
    return buffer;
}

// Sum of the numbered() values of channels first, first + stride and so on, with end excluded.
// sumOf(1, 2, 6) visits channels 1, 3 and 5 and gives 2 + 4 + 6 = 12.
float sumOf(int first, int stride, int end)
{
    float s = 0;
    for (int k = first; k < end; k += stride)
        s += float(k + 1);
    return s;
}

// Expected value of every destination channel (kUntouched: keeps its content).
std::vector<float> expect(int channels, std::vector<float> head, float rest = kUntouched)
{
    // Pads a short head up to the channel count: expect(6, {1, 2}) gives 1, 2 and four times
    // kUntouched. A head longer than the count would be cut.
    head.resize(size_t(channels), rest);
    return head;
}

// The code is a plain int, so the table pins the numbers themselves and a renumbering of the
// constants shows up here.
struct BusTypeCase
{
    int count;
    int code;
    const char* name;
};

TEST(AudioBufferTest, busTypeOfEveryChannelCount)
{
    // Codes do not rise with the count: 3, 5 and 7 channels have codes 9 to 11, and 57 to 64 have
    // 12. The rows sit on both edges of the ranges, such as 16 and 17, 24 and 25, 56 and 57, 64
    // and 65. Above 64 the code stays 13 and the name is built from the real count.
    const BusTypeCase cases[] = {
        {-3, 0, "No Bus Type"}, {0, 0, "No Bus Type"}, {1, 1, "Mono"}, {2, 2, "Stereo"},
        {3, 9, ""}, {4, 3, "Quadro"}, {5, 10, ""}, {6, 4, "5.1"}, {7, 11, ""}, {8, 5, "7.1"},
        {9, 6, "16 ch"}, {16, 6, "16 ch"}, {17, 7, "24 ch"}, {24, 7, "24 ch"},
        {25, 8, "32 ch"}, {32, 8, "32 ch"}, {40, 8, "32 ch"}, {56, 8, "32 ch"},
        {57, 12, "64 ch"}, {64, 12, "64 ch"}, {65, 13, "65 ch"}, {70, 13, "70 ch"},
    };
    for (const BusTypeCase& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(busTypeForChannelCount(c.count), c.code);
        ZuAudioBuffer buffer(kFrames, c.count);
        EXPECT_EQ(buffer.busType(), c.code);
        EXPECT_EQ(buffer.busTypeName(), QString::fromLatin1(c.name));
        // The buffer reports the count it was given, not the nominal one of its type: 40 stays 40
        // although the type is that of 32 channels, and -3 stays -3.
        EXPECT_EQ(buffer.channelCount(), c.count);
        // Channel pointers exist exactly when the count is above zero.
        EXPECT_EQ(buffer.channels() != nullptr, c.count > 0);
    }
}

TEST(AudioBufferTest, nominalChannelCountOfEveryCode)
{
    // The index is the bus type code. The 99 passed below must not appear in a result, because
    // these layouts have a fixed width and ignore the second argument.
    const int nominal[] = {0, 1, 2, 4, 6, 8, 16, 24, 32, 3, 5, 7, 64};
    for (int code = 0; code < int(std::size(nominal)); ++code)
        EXPECT_EQ(channelCountForBusType(code, 99), nominal[code]) << code;
    // This type has no width of its own and takes it from the second argument. Codes outside the
    // known range give 0 whatever that argument is.
    EXPECT_EQ(channelCountForBusType(kBusTypeMany, 70), 70);
    EXPECT_EQ(channelCountForBusType(14, 70), 0);
    EXPECT_EQ(channelCountForBusType(-1, 70), 0);
}

TEST(AudioBufferTest, emptyShapesHoldNoStorage)
{
    // Zero or negative in either dimension is enough to leave the buffer without storage.
    const int shapes[][2] = {{0, 2}, {-5, 2}, {16, 0}, {16, -1}};
    for (const auto& shape : shapes) {
        ZuAudioBuffer buffer(shape[0], shape[1]);
        EXPECT_EQ(buffer.channels(), nullptr);
        EXPECT_EQ(buffer.channel(0), nullptr);
        // These calls have no expectation of their own. They have to return without touching
        // memory, since there is no channel to write to.
        buffer.clear();
        auto source = numbered(2);
        buffer.copyFrom(source.get());
        buffer.addFrom(source.get(), 0, 0);
    }
    ZuAudioBuffer stereo(kFrames, 2);
    // The index is checked at both ends, so -1 and the first index past the last channel give null
    // instead of a stray pointer.
    EXPECT_EQ(stereo.channel(-1), nullptr);
    EXPECT_EQ(stereo.channel(2), nullptr);
    // Duration is frames divided by the sample rate: 48000 / 48000 = 1 second.
    EXPECT_DOUBLE_EQ(ZuAudioBuffer(48000, 1).duration(48000.0), 1.0);
}

TEST(AudioBufferTest, reshapingRules)
{
    ZuAudioBuffer wide(kFrames, 2);
    // A requested count of 0 empties the buffer, and the type falls back to none instead of
    // staying at the requested one.
    wide.setBusType(kBusTypeMany, 0);
    EXPECT_EQ(wide.channelCount(), 0);
    EXPECT_EQ(wide.busType(), kBusTypeNone);

    ZuAudioBuffer formatted(kFrames, 2);
    // setFormat carries no channel count, so a type without a width of its own ends up with no
    // channels, even though the buffer had two before.
    formatted.setFormat(kBusTypeMany, kFrames);
    EXPECT_EQ(formatted.channelCount(), 0);
    EXPECT_EQ(formatted.busType(), kBusTypeNone);

    ZuAudioBuffer many(kFrames, 2);
    many.setBusType(kBusTypeMany, 70);
    EXPECT_EQ(many.channelCount(), 70);
    EXPECT_EQ(many.busTypeName(), QStringLiteral("70 ch"));

    // Asking for a code keeps the code of the count that results.
    ZuAudioBuffer asked(kFrames, 1);
    asked.setFormat(kBusType16, kFrames);
    EXPECT_EQ(asked.channelCount(), 16);
    EXPECT_EQ(asked.busType(), kBusType16);

    // Shows which calls keep the samples. Asking for the present type or format changes nothing,
    // while setFrameCount clears even when the count stays the same.
    auto same = filled(2, 1.0f);
    same->setBusType(kBusTypeStereo, 0);
    EXPECT_EQ(same->channel(1)[0], 1.0f);
    same->setFormat(kBusTypeStereo, kFrames);
    EXPECT_EQ(same->channel(1)[0], 1.0f);
    same->setFrameCount(kFrames);
    EXPECT_EQ(same->channel(1)[0], 0.0f);
    // Put back after the clearing above, so the zero found below can come from the type change
    // alone.
    same->channel(0)[0] = 1.0f;
    same->setBusType(kBusTypeMono, 0);
    EXPECT_EQ(same->channelCount(), 1);
    EXPECT_EQ(same->channel(0)[0], 0.0f);
}

// One destination width and source with the expected result of a copy. The source is shared
// because a buffer may serve several rows, as the empty one does.
struct LayoutCase
{
    const char* name;
    int dstChannels;
    std::shared_ptr<ZuAudioBuffer> source;
    std::vector<float> copied; // per destination channel; kUntouched keeps it
};

std::shared_ptr<ZuAudioBuffer> src(int channels)
{
    return numbered(channels);
}

// Copy writes the value; add puts it on top of the destination's content.
TEST(AudioBufferTest, everyLayoutRowCopiesAndAdds)
{
    // Left 1.0 and right 0.5 make the averaged 0.75 differ from the sum 1.5 and from either
    // channel alone.
    std::shared_ptr<ZuAudioBuffer> stereoHalf = filled(2, 1.0f);
    stereoHalf->channel(1)[0] = 0.5f;
    for (int f = 0; f < kFrames; ++f)
        stereoHalf->channel(1)[f] = 0.5f;
    // Three channels of 1.0 land on each side, so the expected 3 shows that folding adds up
    // without scaling.
    std::shared_ptr<ZuAudioBuffer> sixOnes = filled(6, 1.0f);
    std::shared_ptr<ZuAudioBuffer> empty = std::make_shared<ZuAudioBuffer>(kFrames, 0);
    std::shared_ptr<ZuAudioBuffer> frameless = std::make_shared<ZuAudioBuffer>(0, 2);

    // Mono from stereo is the average; from other widths it is the plain sum, 1 + 2 + 3 + 4 = 10
    // for quadro. Stereo takes even channels left and odd ones right, so 5.1 gives 1 + 3 + 5 = 9
    // and 2 + 4 + 6 = 12. Of 40 channels just the first 32 count, and of 71 the unpaired last is
    // dropped. Pairs of layouts without a conversion leave the destination alone. Between equal
    // types channels map one to one, and those missing from a narrower source count as silence.
    const LayoutCase cases[] = {
        {"mono from stereo", 1, stereoHalf, {0.75f}},
        {"mono from quadro", 1, src(4), {sumOf(0, 1, 4)}},
        {"mono from 5.1", 1, src(6), {sumOf(0, 1, 6)}},
        {"mono from 7.1", 1, src(8), {sumOf(0, 1, 8)}},
        {"mono from 3 ch", 1, src(3), {sumOf(0, 1, 3)}},
        {"mono from 9 ch", 1, src(9), {sumOf(0, 1, 9)}},
        {"mono from 70 ch", 1, src(70), {sumOf(0, 1, 70)}},
        {"mono from nothing", 1, empty, {0.0f}},
        {"mono from frameless stereo", 1, frameless, {0.0f}},
        {"stereo from mono", 2, src(1), {1, 1}},
        {"stereo from quadro", 2, src(4), {1 + 3, 2 + 4}},
        {"stereo from 5.1", 2, src(6), {sumOf(0, 2, 6), sumOf(1, 2, 6)}},
        {"stereo from 5.1 ones", 2, sixOnes, {3, 3}},
        {"stereo from 7.1", 2, src(8), {sumOf(0, 2, 8), sumOf(1, 2, 8)}},
        {"stereo from 16 ch", 2, src(16), {sumOf(0, 2, 16), sumOf(1, 2, 16)}},
        {"stereo from 9 of 16 ch", 2, src(9), {sumOf(0, 2, 9), sumOf(1, 2, 9)}},
        {"stereo from 24 ch", 2, src(24), {sumOf(0, 2, 24), sumOf(1, 2, 24)}},
        {"stereo from 32 ch", 2, src(32), {sumOf(0, 2, 32), sumOf(1, 2, 32)}},
        {"stereo from 40 as 32 ch", 2, src(40), {sumOf(0, 2, 32), sumOf(1, 2, 32)}},
        {"stereo from 64 ch", 2, src(64), {sumOf(0, 2, 64), sumOf(1, 2, 64)}},
        {"stereo from 70 ch", 2, src(70), {sumOf(0, 2, 70), sumOf(1, 2, 70)}},
        {"stereo from 71 ch", 2, src(71), {sumOf(0, 2, 70), sumOf(1, 2, 70)}},
        {"stereo from 3 ch", 2, src(3), {kUntouched, kUntouched}},
        {"stereo from nothing", 2, empty, {kUntouched, kUntouched}},
        {"quadro from mono", 4, src(1), {1, 1, 1, 1}},
        {"quadro from stereo", 4, src(2), {1, 2, 1, 2}},
        {"quadro from 5.1", 4, src(6), {1, 2, 3, 4}},
        {"quadro from 7.1", 4, src(8), {1 + 3, 2 + 4, 5 + 7, 6 + 8}},
        {"quadro from 16 ch", 4, src(16), expect(4, {})},
        {"5.1 from stereo", 6, src(2), expect(6, {1, 2})},
        {"7.1 from stereo", 8, src(2), expect(8, {1, 2})},
        {"16 ch from stereo", 16, src(2), expect(16, {1, 2})},
        {"24 ch from stereo", 24, src(2), expect(24, {1, 2})},
        {"32 ch from stereo", 40, src(2), expect(40, {1, 2})},
        {"3 ch from stereo", 3, src(2), expect(3, {1, 2})},
        {"5 ch from stereo", 5, src(2), expect(5, {1, 2})},
        {"7 ch from stereo", 7, src(2), expect(7, {1, 2})},
        {"5.1 from mono", 6, src(1), expect(6, {})},
        {"64 ch from stereo", 64, src(2), expect(64, {})},
        {"70 ch from stereo", 70, src(2), expect(70, {})},
        {"stereo from stereo", 2, src(2), {1, 2}},
        {"16 ch from 9 of 16 ch", 16, src(9), expect(16, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0.0f)},
        {"9 of 16 ch from 16 ch", 9, src(16), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const LayoutCase& c : cases) {
        for (bool add : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (add ? " (add)" : " (copy)"));
            // A new destination per pass, otherwise the add pass would start from the result of
            // the copy.
            auto dst = filled(c.dstChannels, kDstStart);
            if (add)
                dst->addFrom(c.source.get());
            else
                dst->copyFrom(c.source.get());
            for (int ch = 0; ch < c.dstChannels; ++ch) {
                // Indexed without a bounds check, so a row needs one entry per destination
                // channel.
                const float v = c.copied[size_t(ch)];
                // Untouched channels expect the start value in both modes. For "mono from stereo"
                // copy wants 0.75 and add wants 0.5 + 0.75 = 1.25.
                const float want = std::isnan(v) ? kDstStart : (add ? kDstStart + v : v);
                for (int f = 0; f < kFrames; ++f)
                    ASSERT_FLOAT_EQ(dst->channel(ch)[f], want) << "channel " << ch;
            }
        }
    }
}

TEST(AudioBufferTest, stereoToMonoHalvesInDoublePrecision)
{
    // Frame 0 is 1 + (1 + 0.5) / 2 = 1.75 after the add, and the copy then replaces it with 0.75.
    // These values are exact in binary, which allows EXPECT_EQ.
    auto dst = filled(1, 1.0f);
    auto source = filled(2, 1.0f);
    source->channel(1)[0] = 0.5f;
    dst->addFrom(source.get());
    EXPECT_EQ(dst->channel(0)[0], 1.75f);
    dst->copyFrom(source.get());
    EXPECT_EQ(dst->channel(0)[0], 0.75f);
}

TEST(AudioBufferTest, frameCountsNeverOverrun)
{
    struct Case
    {
        int dstFrames;
        int srcFrames;
        int dstChannels;
        int srcChannels;
    };
    // The first two rows have a source shorter and longer than the destination. The others repeat
    // the short source with a conversion in between: stereo to mono, 5.1 to stereo and stereo to
    // 16 channels.
    const Case cases[] = {{8, 4, 2, 2}, {4, 8, 2, 2}, {8, 4, 1, 2}, {8, 4, 2, 6}, {8, 4, 16, 2}};
    for (const Case& c : cases) {
        for (bool add : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.dstFrames << "/" << c.srcFrames << " "
                                            << c.dstChannels << "<-" << c.srcChannels << add);
            auto dst = filled(c.dstChannels, kDstStart, c.dstFrames);
            auto source = filled(c.srcChannels, 1.0f, c.srcFrames);
            if (add)
                dst->addFrom(source.get());
            else
                dst->copyFrom(source.get());
            // Frames both buffers have. With 4 destination and 8 source frames the loop below does
            // not run, and just the first sample is checked.
            const int n = std::min(c.dstFrames, c.srcFrames);
            // Frames the source lacks are silence on copy and untouched on add.
            for (int f = n; f < c.dstFrames; ++f)
                EXPECT_EQ(dst->channel(0)[f], add ? kDstStart : 0.0f) << f;
            // Guards against a call that does nothing, which the tail check for add would accept.
            // A source of 1.0 never yields 0.5 here: copies give 1 or 3, adds 1.5 or 3.5.
            EXPECT_NE(dst->channel(0)[0], kDstStart);
        }
    }
}

// Copy and add have separate lists because add is not always the start value plus the copy result
// when several channels meet in one.
struct SelectedCase
{
    const char* name;
    int dstChannels;
    int srcChannels;
    int srcChannel;
    int dstChannel;
    std::vector<float> copied;
    std::vector<float> added;
};

TEST(AudioBufferTest, selectedChannelsConvertNothing)
{
    const float u = kDstStart;
    // -1 stands for all channels. Copying all onto one lets later channels overwrite earlier ones,
    // so 2 remains, while adding gives 0.5 + 1 + 2 = 3.5. The four-channel source contributes just
    // two channels there, as many as the destination has. An index past the end on either side
    // makes the call do nothing.
    const SelectedCase cases[] = {
        {"one to one", 2, 2, 1, 0, {2, u}, {u + 2, u}},
        {"one to every channel", 2, 2, 1, -1, {2, 2}, {u + 2, u + 2}},
        {"every source channel onto one", 2, 4, -1, 1, {u, 2}, {u, u + 1 + 2}},
        {"onto one from a narrower source", 4, 2, -1, 0, {2, u, u, u}, {u + 1 + 2, u, u, u}},
        {"source channel out of range", 2, 2, 2, 0, {u, u}, {u, u}},
        {"destination channel out of range", 2, 2, 0, 2, {u, u}, {u, u}},
        {"mono into the sixth channel", 6, 1, 0, 5, {u, u, u, u, u, 1}, {u, u, u, u, u, u + 1}},
    };
    for (const SelectedCase& c : cases) {
        for (bool add : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (add ? " (add)" : " (copy)"));
            auto dst = filled(c.dstChannels, kDstStart);
            auto source = numbered(c.srcChannels);
            if (add)
                dst->addFrom(source.get(), c.srcChannel, c.dstChannel);
            else
                dst->copyFrom(source.get(), c.srcChannel, c.dstChannel);
            const std::vector<float>& want = add ? c.added : c.copied;
            for (int ch = 0; ch < c.dstChannels; ++ch)
                EXPECT_FLOAT_EQ(dst->channel(ch)[kFrames - 1], want[size_t(ch)]) << ch;
        }
    }
}

TEST(AudioBufferTest, nullSourceLeavesDestination)
{
    // Covers both forms of the call, with the default channels and with selected ones.
    auto dst = filled(2, kDstStart);
    dst->copyFrom(nullptr);
    dst->addFrom(nullptr, 0, 0);
    EXPECT_EQ(dst->channel(0)[0], kDstStart);
    EXPECT_EQ(dst->channel(1)[0], kDstStart);
}

} // namespace
