/*
 * Walks a host access root through connecting, opening, activating and closing projects, and
 * disconnecting, against a simulated host and mixer. After the steps it compares the root's device
 * list, sorted by name, and the log of one registered listener, in order of arrival. The steps
 * build on each other: channels added early are expected in later lists, so moving one changes the
 * expectations below it.
 */
#include "devicefixture.h"
#include "rootfixture.h"

#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihostvalue.h"
#include "host/devices/izudevice.h"
#include "host/devices/zumox3device.h"
#include "host/access/zumox3hostaccess.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simmixerchannel.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using SimHost::SimMixerChannel;

// The root with the host's mixer and control room.
class RootDevicesTest : public RootFixture
{
protected:
    QStringList deviceNames() const
    {
        QStringList list;
        for (IZuDevice* device : m_root->hostDevices())
            list << DeviceRecorder::nameOf(device);
        // Sorted so that the expectations don't depend on the order in which the root holds its
        // devices.
        list.sort();
        return list;
    }
};

TEST_F(RootDevicesTest, NotificationsReachTheServerOnlyWithAnActiveMirror)
{
    m_mixer->addChannel("AudioChannel", "Vox");
    SimMixerChannel* monitor = m_mixer->addChannel("ControlRoomChannel", "Monitor", m_mixer->controlRoom());
    m_mixer->addChannel("TalkbackChannel", "Talk", monitor);
    m_mixer->addChannel("Folder", "Misc", m_mixer->controlRoom());
    EXPECT_TRUE(m_root->hostDevices().isEmpty()) << "no server before connecting";
    connect();
    DeviceRecorder recorder;
    m_root->addDeviceListener(&recorder);
    // Registered twice on purpose: the log further down must still show "added Bass" once, and a
    // single removal at the end is expected to do.
    m_root->addDeviceListener(&recorder);

    // Connected without projects: the first scan only.
    SimMixerChannel* keys = m_mixer->addChannel("MidiChannel", "Keys");
    m_mixer->announce(keys, 1);
    EXPECT_TRUE(recorder.log.isEmpty()) << "no mirror";

    // A mirror that is not active: still nothing.
    auto* song = new SimHost::SimProject(&m_host->log(), "song");
    m_root->projectOpened(song->document());
    recorder.log.clear();
    m_mixer->announce(keys, 1);
    EXPECT_TRUE(recorder.log.isEmpty()) << "no active mirror";
    EXPECT_TRUE(deviceNames().isEmpty()) << "opening dropped the devices";

    m_root->projectActivated(song->document());
    // Keys was announced twice without effect, so it gets here by the rescan. Talk, nested under
    // Monitor, is listed too, while the folder Misc is not.
    EXPECT_EQ(deviceNames(), (QStringList{"Keys", "Monitor", "Talk", "Vox"})) << "rescan and control room";
    SimMixerChannel* bass = m_mixer->addChannel("AudioChannel", "Bass");
    // Cleared after adding Bass, so that the log holds just what the announcement and the deletion
    // cause.
    recorder.log.clear();
    m_mixer->announce(bass, 1);
    m_mixer->deleteChannel(m_mixer->channels(), keys);
    EXPECT_EQ(recorder.log, (QStringList{"added Bass", "removed Keys"}));

    // Another project opened and closed while song stays active.
    auto* other = new SimHost::SimProject(&m_host->log(), "other");
    m_root->projectOpened(other->document());
    EXPECT_EQ(deviceNames(), (QStringList{"Bass", "Monitor", "Talk", "Vox"}));
    m_root->projectClosed(other->document());
    EXPECT_EQ(deviceNames(), (QStringList{"Bass", "Monitor", "Talk", "Vox"}));
    other->release();

    m_root->projectClosed(song->document());
    EXPECT_TRUE(deviceNames().isEmpty());
    m_root->removeDeviceListener(&recorder);
    song->release();
    m_root->disconnectHost();
    EXPECT_TRUE(m_root->hostDevices().isEmpty());
}

} // namespace
