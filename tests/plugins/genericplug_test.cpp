// The product's plug-in node passes its first two output channels on,
// silences the others, registers the resource bundle and makes the main
// view of the application mode.
#include "audio/driver/zuaudiosys.h"
#include "audio/zuaudiobuffer.h"
#include "framework/zuapplicationbase.h"
#include "plugins/zugenericplug.h"
#include "plugins/zugenericplugview.h"
#include "support/testresources.h"

#include <gtest/gtest.h>
#include <QDomDocument>
#include <QFile>

#include <algorithm>

namespace {

// SetUp fixes this block size on the audio system before a test makes a plug, so a plug's output
// is expected to report 64 frames.
constexpr int kBlockFrames = 64;
// Half is exact in binary floating point, so channelIs can compare with ==, and it differs from
// the 0.0 of a silenced channel.
constexpr float kSignal = 0.5f;

// Current reference count, read by retaining and releasing once.
int references(ZuObject* object)
{
    // retain() answers the count after its own increment, so one is taken off. With the test and
    // one plug holding an owner, retain() answers 3 and the result is 2. The caller must hold a
    // reference itself, or the release below would drop the last one.
    const int count = object->retain() - 1;
    object->release();
    return count;
}

class GenericPlugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_audio = new ZuAudioSys(nullptr);
        // The size has to be set before a plug is made, since the tests read frame counts straight
        // from new plugs.
        m_audio->setFixedBlockSize(kBlockFrames);
        m_owner = new ZuObject(nullptr);
    }
    void TearDown() override
    {
        // The mode is static and outlives the fixture, so it is put back here to keep one test
        // from affecting the next.
        ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
        m_owner->release();
        m_audio->release();
    }
    static void fill(ZuAudioBuffer* buffer)
    {
        for (int c = 0; c < buffer->channelCount(); ++c)
            std::fill_n(buffer->channel(c), buffer->frameCount(), kSignal);
    }
    static bool channelIs(ZuAudioBuffer* buffer, int c, float value)
    {
        // The comparison is exact: a channel counts as passed on or silenced only if no sample
        // deviates at all.
        const float* data = buffer->channel(c);
        return std::all_of(data, data + buffer->frameCount(), [value](float s) { return s == value; });
    }

    ZuAudioSys* m_audio = nullptr;
    ZuObject* m_owner = nullptr;
};

TEST_F(GenericPlugTest, IsAStereoNodeThatHoldsItsOwner)
{
    auto* plug = new ZuGenericPlug(m_owner);
    EXPECT_EQ(plug->ZuObject::name(), "ZuGenericPlug");
    EXPECT_EQ(plug->nodeName(), "ZuGenericPlug Instance");
    EXPECT_EQ(QString(plug->metaObject()->className()), "ZuGenericPlug");
    EXPECT_EQ(plug->output()->busType(), kBusTypeStereo);
    EXPECT_EQ(plug->output()->frameCount(), kBlockFrames);
    EXPECT_EQ(references(m_owner), 2);
    // This drops the only reference to the plug, and the plug's end must give back the reference
    // it took on m_owner, from 2 to 1.
    plug->release();
    EXPECT_EQ(references(m_owner), 1);
}

TEST_F(GenericPlugTest, ProcessSilencesChannelsBeyondTheSecond)
{
    struct Case {
        int busType;
        int channels;
    };
    // Only kBusTypeMany comes with a channel count of its own; the other types are given 0. For
    // mono the loop below never gets past channel 1, so it expects no silence there.
    const Case cases[] = {
        {kBusTypeMono, 0}, {kBusTypeStereo, 0}, {kBusTypeQuadro, 0}, {kBusType51, 0},
        {kBusTypeMany, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busType);
        auto* plug = new ZuGenericPlug(nullptr);
        plug->setBusType(c.busType, c.channels);
        ZuAudioBuffer* out = plug->output();
        // Without a channel the loops below would check nothing and the case would pass emptily.
        ASSERT_GT(out->channelCount(), 0);
        fill(out);

        // A new cycle makes the next process() the first call of that cycle. Without this step it
        // could be taken for a repeat and leave the buffer as it is.
        m_audio->advanceProcessCycle();
        EXPECT_TRUE(plug->process());
        for (int ch = 0; ch < out->channelCount(); ++ch)
            EXPECT_TRUE(channelIs(out, ch, ch < 2 ? kSignal : 0.0f)) << "channel " << ch;

        // A second call in the same cycle answers the first's flag and
        // leaves the buffer alone.
        fill(out);
        // The cycle has not advanced since the first call. The buffer was refilled with 0.5, so
        // silencing it again would show as 0.0 from the third channel on.
        EXPECT_TRUE(plug->process());
        EXPECT_TRUE(plug->isRepeatCall());
        for (int ch = 0; ch < out->channelCount(); ++ch)
            EXPECT_TRUE(channelIs(out, ch, kSignal)) << "channel " << ch;
        plug->release();
    }
}

TEST_F(GenericPlugTest, ABlockedPlugReportsNoOutput)
{
    auto* plug = new ZuGenericPlug(nullptr);
    // A quadro bus has a channel 3, which an unblocked plug would silence. Finding the signal
    // still there shows that a blocked process() does not touch the buffer.
    plug->setBusType(kBusTypeQuadro, 0);
    fill(plug->output());
    plug->setBlocked(true);
    m_audio->advanceProcessCycle();
    EXPECT_FALSE(plug->process());
    EXPECT_TRUE(channelIs(plug->output(), 3, kSignal));
    plug->release();
}

// A main view that counts its set-up.
class CountingMainView : public ZuGenericPlugView
{
public:
    explicit CountingMainView(ZuObject* owner) : ZuGenericPlugView(owner) {}
    // Only calls with initial set are counted, so the later check for 1 means exactly one initial
    // set-up.
    void setupView(bool initial) override { setups += initial ? 1 : 0; }
    int setups = 0;
};

// The factory is a free function without state of its own, so it leaves the owner it was given and
// the view it made here for the test to read.
ZuObject* g_askedOwner = nullptr;
CountingMainView* g_madeView = nullptr;

ZuGenericPlugView* makeCountingView(ZuObject* owner)
{
    g_askedOwner = owner;
    g_madeView = new CountingMainView(owner);
    return g_madeView;
}

TEST_F(GenericPlugTest, CreatesTheMainViewThroughTheStartUpsFactory)
{
    auto* plug = new ZuGenericPlug(m_owner);
    // This relies on no factory being set yet in the process, which is why the test ends by
    // setting nullptr again.
    EXPECT_EQ(plug->createView(), nullptr) << "no factory handed in";

    ZuGenericPlug::setMainViewFactory(&makeCountingView);
    ZuPluginUserInterface* view = plug->createView();
    ASSERT_NE(view, nullptr);
    // The view is compared as its ZuPluginUserInterface base, because a base subobject may lie at
    // another address than the whole object.
    EXPECT_EQ(view, static_cast<ZuPluginUserInterface*>(g_madeView));
    EXPECT_EQ(g_askedOwner, static_cast<ZuObject*>(plug)) << "the node owns its view";
    EXPECT_EQ(g_madeView->setups, 1) << "initialised once";
    EXPECT_EQ(view->widget(), g_madeView);
    EXPECT_EQ(references(plug), 2) << "the view holds the node";
    // The view holds a reference to the node, so it must go before the final release(); otherwise
    // that call would only bring the count from 2 to 1 and the node would stay alive.
    delete g_madeView;
    EXPECT_EQ(references(plug), 1);

    ZuGenericPlug::setMainViewFactory([](ZuObject*) -> ZuGenericPlugView* { return nullptr; });
    EXPECT_EQ(plug->createView(), nullptr) << "the factory made none";
    ZuGenericPlug::setMainViewFactory(nullptr);
    plug->release();
}

TEST_F(GenericPlugTest, ReadingADocumentReusesTheInstanceAndItsChildren)
{
    auto* plug = new ZuGenericPlug(nullptr);
    auto* child = new ZuNode(QStringLiteral("ZuAudioPort"));
    child->setName(QStringLiteral("Audio Input"));
    auto* grandchild = new ZuNode(QStringLiteral("ZuMeter"));
    grandchild->setName(QStringLiteral("Left"));
    child->addChild(grandchild);
    plug->addChild(child);

    struct Case {
        const char* xml;
        const char* className;
        ZuNode* expected;
    };
    // A node is found by class name and instance name together, at any depth: "Left" as ZuMeter
    // gives the grandchild, but as ZuAudioPort nothing. Names are case-sensitive, and a missing or
    // empty name finds no child. The plug's own class name gives the plug itself, whatever name
    // the element carries.
    const Case cases[] = {
        {"<ZuGenericPlug/>", "ZuGenericPlug", plug},
        {"<n><properties name='Audio Input'/></n>", "ZuAudioPort", child},
        {"<n><properties name='Left'/></n>", "ZuMeter", grandchild},
        {"<n><properties name='Right'/></n>", "ZuMeter", nullptr},
        {"<n><properties name='Left'/></n>", "ZuAudioPort", nullptr},
        {"<n><properties name='left'/></n>", "ZuMeter", nullptr},
        {"<n><properties name='Left'/></n>", "ZuGenericPlug", plug},
        {"<n><properties/></n>", "ZuAudioPort", nullptr},
        {"<n><properties name=''/></n>", "ZuAudioPort", nullptr},
        {"<n/>", "ZuAudioPort", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        QDomDocument document;
        // A document that failed to parse would have a null root element, and the cases expecting
        // nullptr would then pass for the wrong reason.
        ASSERT_TRUE(document.setContent(QByteArray(c.xml)));
        EXPECT_EQ(plug->createNode(document.documentElement(), c.className), c.expected);
    }
    // The lookups, failed ones included, must not have attached new nodes to the plug.
    EXPECT_EQ(plug->childCount(), 1);
    plug->removeChildren(QString());
    plug->release();
}

TEST_F(GenericPlugTest, ANewOwnerReplacesTheHeldOne)
{
    auto* plug = new ZuGenericPlug(m_owner);
    auto* next = new ZuObject(nullptr);
    plug->setOwnerObject(next);
    // Setting the same owner twice must not count twice: next stays at 2, one reference from the
    // test and one from the plug.
    plug->setOwnerObject(next);
    EXPECT_EQ(plug->ZuObject::ownerObject(), next);
    EXPECT_EQ(references(m_owner), 1);
    EXPECT_EQ(references(next), 2);
    plug->setOwnerObject(nullptr);
    EXPECT_EQ(references(next), 1);
    plug->release();
    next->release();
}

} // namespace

TEST(GenericPlug, ANewNodeRegistersTheResourceBundle)
{
    const QString image = QStringLiteral(":/images/aboutview.png");
    // Nodes made by earlier tests may have registered the bundle already. Dropping it, and
    // asserting that the image is gone, ties its return to the constructor below.
    dropImagesResourceBundle();
    ASSERT_FALSE(QFile::exists(image));
    auto* plug = new ZuGenericPlug(nullptr);
    EXPECT_TRUE(QFile::exists(image));
    plug->release();
}
