// The host video device against a simulated video player channel: frames
// described in the pixel box and handed to the listeners in order, the
// box's data forgotten after each frame, and the callback's registration
// with the host (made by hand here, as nothing in the module makes it).

#include "host/hostapi/ihostvalue.h"
#include "host/hostapi/ihostvideo.h"
#include "host/access/hostinterface.h"
#include "host/devices/izudevice.h"
#include "host/devices/izuvideolistener.h"
#include "host/devices/zumox3hostvideodevice.h"
#include "host/devices/zupixelbox.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simvideoplayer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Writes what each frame showed it while the frame was being handed on.
class FrameRecorder : public IZuVideoListener
{
public:
    // The recorders of a test share one log, which is what makes the order between listeners
    // visible. The log must outlive them.
    FrameRecorder(const QString& name, QStringList* log) : m_name(name), m_log(log) {}

    // The box has to be read here, during the call, because its data are gone once the frame has
    // been handed on. A frame of 640 by 480 with 16 bytes at 1.5 gives "first 640x480 16 data at
    // 1.5".
    void videoFrame(ZuPixelBox* box, double time) override
    {
        *m_log << QStringLiteral("%1 %2x%3 %4 %5 at %6")
                      .arg(m_name)
                      .arg(box->firstDimension())
                      .arg(box->secondDimension())
                      .arg(box->dataSize())
                      .arg(box->data() ? QStringLiteral("data") : QStringLiteral("no data"))
                      .arg(time);
    }

private:
    QString m_name;
    QStringList* m_log;
};

// The player comes from the mixer and the device is made over it, so TearDown releases the device
// first, then the mixer, and asks the host for leftovers last.
class VideoDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<SimHost::SimHost>();
        m_mixer = std::make_unique<SimHost::SimMixer>(m_host.get());
        m_player = m_mixer->addVideoPlayer(QStringLiteral("Screen"));
        m_device = new ZuMox3HostVideoDevice(nullptr, m_player, m_host->context(), nullptr);
    }

    void TearDown() override
    {
        if (m_device)
            m_device->release();
        m_mixer.reset();
        EXPECT_EQ(m_host->checkClean(), QStringList());
    }

    // What a host's video set-up would do: the callback registered with the
    // player's video interface, and the device told.
    void registerCallback()
    {
        // Both queries return a reference that is released at the end. A failed assertion returns
        // from this helper alone, and the test that called it runs on.
        auto* video = queryHost<Tarvik::IHostVideo>(static_cast<Tarvik::IHostValue*>(m_player));
        auto* registration = queryHost<Tarvik::IHostVideoCallbackRegistration>(video);
        ASSERT_NE(registration, nullptr);
        ASSERT_EQ(registration->addCallback(m_device->callback()), Tarvik::kResultOk);
        // Without this the device would not know of the registration and would leave its callback
        // with the player when destroyed.
        m_device->setCallbackRegistered(true);
        registration->release();
        video->release();
    }
    void destroyDevice()
    {
        m_device->release();
        // Cleared so that TearDown does not release the device a second time, and so that a test
        // can put a new one in its place.
        m_device = nullptr;
    }

    std::unique_ptr<SimHost::SimHost> m_host;
    std::unique_ptr<SimHost::SimMixer> m_mixer;
    SimHost::SimVideoPlayer* m_player = nullptr;
    ZuMox3HostVideoDevice* m_device = nullptr;
};

TEST_F(VideoDeviceTest, AFrameFillsTheBoxAndReachesTheListenersInOrder)
{
    QStringList log;
    FrameRecorder first(QStringLiteral("first"), &log);
    FrameRecorder second(QStringLiteral("second"), &log);
    m_device->addVideoListener(&first);
    m_device->addVideoListener(&second);
    // Neither the repeated listener nor the null below may add an entry: the frame must be logged
    // twice, not three times.
    m_device->addVideoListener(&first);
    m_device->addVideoListener(nullptr);
    registerCallback();

    char pixels[16] = {};
    SimHost::SimVideoFrame frame(640, 480, 16, pixels);
    // The listeners are called before deliver() returns, so the log can be compared without
    // waiting.
    m_player->deliver(&frame, 1.5);
    EXPECT_EQ(log, (QStringList{"first 640x480 16 data at 1.5", "second 640x480 16 data at 1.5"}));
    // The host may reuse the data once the call returned.
    ZuPixelBox* box = m_device->pixelBox();
    EXPECT_EQ(box->data(), nullptr);
    EXPECT_EQ(box->dataSize(), 0);
    // Only the pointer and the size are cleared; the dimensions of the last frame stay.
    EXPECT_EQ(box->firstDimension(), 640);
    EXPECT_EQ(box->secondDimension(), 480);

    // A call without a frame leaves the box as it was and still tells.
    log.clear();
    m_device->removeVideoListener(&first);
    // The box still says 640x480 from the frame before, with size 0 and no data. The time 2.0 is
    // written as "2" by the number formatting.
    m_player->deliver(nullptr, 2.0);
    EXPECT_EQ(log, QStringList{"second 640x480 0 no data at 2"});
}

TEST_F(VideoDeviceTest, FramesFromTheHostsVideoThreadReachTheListeners)
{
    QStringList log;
    FrameRecorder listener(QStringLiteral("listener"), &log);
    m_device->addVideoListener(&listener);
    registerCallback();
    char pixels[8] = {};
    // The pixels are captured by reference and outlive the thread, which is joined before they go
    // out of scope.
    std::thread video([this, &pixels] {
        SimHost::SimVideoFrame frame(320, 240, 8, pixels);
        m_player->deliver(&frame, 0.25);
        // The same frame again: the box was emptied after the first delivery and must be filled
        // anew, so the second line also reports 8 bytes and data.
        m_player->deliver(&frame, 0.5);
    });
    // The log has no lock of its own. Reading it is sound only after the join, when the video
    // thread has finished writing.
    video.join();
    EXPECT_EQ(log, (QStringList{"listener 320x240 8 data at 0.25", "listener 320x240 8 data at 0.5"}));
}

TEST_F(VideoDeviceTest, DestructionUndoesOnlyARegistration)
{
    int mark = m_host->log().mark();
    destroyDevice();
    // A device never told of a registration must not even ask the player for its video interfaces.
    EXPECT_EQ(m_host->log().since(mark, "IHostVideo"), QStringList()) << "never registered";

    m_device = new ZuMox3HostVideoDevice(nullptr, m_player, m_host->context(), nullptr);
    registerCallback();
    EXPECT_EQ(m_player->callbackCount(), 1);
    // Marked after the registration, whose own calls would otherwise match the "Callback" filter
    // too.
    mark = m_host->log().mark();
    destroyDevice();
    EXPECT_EQ(m_host->log().since(mark, "Callback"),
              (QStringList{"host Screen FUnknown.queryInterface IHostVideoCallbackRegistration",
                           "host Screen IHostVideoCallbackRegistration.removeCallback"}));
    EXPECT_EQ(m_player->callbackCount(), 0);
}

TEST_F(VideoDeviceTest, EveryInterfaceAnswersOnlyTheCallback)
{
    struct Row
    {
        const char* name;
        Tarvik::TUID iid;
        bool answered;
    };
    const Row rows[] = {
        {"FUnknown", Tarvik::FUnknown::iid, true},
        {"callback", Tarvik::Video::IVideoCallback::iid, true},
        {"device", IZuDevice::iid, false},
        {"dependent", Tarvik::IDependent::iid, false},
    };
    // The callback and the device side are asked the same questions and must give the same
    // answers, including the callback's address for FUnknown.
    Tarvik::FUnknown* interfaces[] = {m_device->callback(), m_device->device()};
    for (Tarvik::FUnknown* unknown : interfaces) {
        for (const Row& row : rows) {
            void* answer = nullptr;
            EXPECT_EQ(unknown->queryInterface(row.iid, &answer) == Tarvik::kResultOk, row.answered) << row.name;
            // A refusal has to leave null in the answer; the refused interfaces include the
            // device's own.
            EXPECT_EQ(answer, row.answered ? static_cast<void*>(m_device->callback()) : nullptr) << row.name;
            // Each granted query took a reference, which is returned here so that the release in
            // TearDown is the last one.
            if (answer)
                static_cast<Tarvik::FUnknown*>(answer)->release();
        }
    }
}

} // namespace
