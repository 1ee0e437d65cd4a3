// The host access root with the transport device and the host mixer: the
// order in which connecting makes them, the recording session number
// handed between the transport device and the project mirrors, and the
// order of the take-down.

#include "rootfixture.h"

#include "framework/sdkbase/attributeaccess.h"
#include "framework/sdkbase/ihostattributelist.h"
#include "framework/sdkbase/ihostservices.h"
#include "host/hostapi/ihosttransport.h"
#include "host/access/zumox3hostaccess.h"
#include "host/devices/zumox3hostmixer.h"
#include "host/project/zumox3hostproject.h"
#include "host/project/zumox3hostprojectnode.h"
#include "host/devices/zumox3hosttransportdevice.h"
#include "simhost/simhost.h"
#include "simhost/simmixer.h"
#include "simhost/simobjecttree.h"
#include "simhost/simproject.h"
#include "simhost/simprojectmanager.h"
#include "simhost/simtransport.h"
#include "support/testprint.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Adds to the root fixture what the recording session number needs: the mirror of a simulated
// project, a complete recording, and the number as it stands in the project's own attributes, read
// without going through the mirror.
class RootTransportTest : public RootFixture
{
protected:
    ZuMox3HostProject* mirror(SimHost::SimProject* project) const { return m_root->mirrorOf(project->document()); }
    // A recording as the host makes it: on, the host's idle call, off.
    void record()
    {
        m_host->transport()->setRecording(true);
        // The tick follows each switch so that the host's idle call sees both states. One such on
        // and off pair raises the session number by one: two calls take it from 4 to 6 below.
        m_host->transport()->tick();
        m_host->transport()->setRecording(false);
        m_host->transport()->tick();
    }
    // The recording session number the project's mirror stored; -1 for none.
    static std::int64_t storedNumber(SimHost::SimProject* project)
    {
        Tarvik::IHostAttributeList* list =
            ZuMox3HostProjectNode::sectionList(project, ZuMox3HostProject::sectionKey());
        // Stays -1 when the project has no section list, which keeps "nothing stored" apart from a
        // stored 0, the value expected below when there is no transport device.
        std::int64_t number = -1;
        if (list) {
            Tarvik::attributeGetInt64(list, "RecordingSessionNumber", number);
            // The list comes with a reference that the caller has to give back, so it is released
            // once the number has been copied out.
            list->release();
        }
        return number;
    }
};

TEST_F(RootTransportTest, ConnectMakesTheTransportDeviceThenTheMixer)
{
    manager()->open(QStringLiteral("song"));
    // Taken after the project is opened, so that the log lines of opening it stay out of the
    // comparison.
    const int mark = m_host->log().mark();
    connect();
    // The filter keeps just the lines that show the order. The "$" after IHostTransport shuts out
    // services whose names merely begin that way. MOX Mixer is looked up before the transport
    // lines as well as after them, so it is the delayCompConstrained line that places the mixer's
    // set-up behind addTransportSlave.
    EXPECT_EQ(m_host->log().since(mark).filter(
                  QRegularExpression("getService IHostTransport$|TransportSlave|findObject|findMember")),
              (QStringList{"host objects IHostObjectTree.findObject MOX Mixer 0",
                           "host context IHostServices.getService IHostTransport",
                           "host transport IHostTransportState.addTransportSlave",
                           "host objects IHostObjectTree.findObject MOX Mixer 0",
                           "host mixer IHostValue.findMember delayCompConstrained",
                           "host objects IHostObjectTree.findObject MOX Control Room 0",
                           "host room IHostValue.findMember talkback",
                           "host objects IHostObjectTree.findObject MOX Control Room 0"}));
    ASSERT_NE(m_root->transportDevice(), nullptr);
    EXPECT_EQ(ZuMox3HostTransportDevice::instance(), m_root->transportDevice());
    // An assertion rather than an expectation, since the next line calls through this pointer.
    ASSERT_NE(m_root->hostMixer(), nullptr);
    EXPECT_NE(m_root->hostMixer()->controlRoom(), nullptr);
}

TEST_F(RootTransportTest, EachPartNeedsItsHostService)
{
    // One host service or object taken away, how to give it back, and which of the two parts must
    // still be made without it.
    struct Row
    {
        const char* name;
        std::function<void(SimHost::SimHost*)> withhold;
        std::function<void(SimHost::SimHost*)> restore;
        bool transportDevice;
        bool mixer;
    };
    // The last row restores nothing, so MOX Mixer stays gone from the host afterwards. A row added
    // behind it would run without a mixer as well.
    const Row rows[] = {
        {"no transport service", [](SimHost::SimHost* host) { host->disable(Tarvik::IHostTransport::iid); },
         [](SimHost::SimHost* host) { host->enable(Tarvik::IHostTransport::iid); }, false, true},
        {"no \"MOX Mixer\"", [](SimHost::SimHost* host) { host->objectTree()->removeObject("MOX Mixer"); },
         [](SimHost::SimHost*) {}, true, false},
    };
    SimHost::SimProject* song = manager()->open(QStringLiteral("song"));
    for (const Row& row : rows) {
        row.withhold(m_host.get());
        connect();
        EXPECT_EQ(m_root->transportDevice() != nullptr, row.transportDevice) << row.name;
        EXPECT_EQ(m_root->hostMixer() != nullptr, row.mixer) << row.name;
        m_host->transport()->setRecording(true);
        m_host->transport()->tick();
        EXPECT_EQ(m_host->transport()->slaveCount(), row.transportDevice ? 1 : 0) << row.name;
        // The stored number is read after this call because the take-down is what writes it into
        // the project. With a transport device the recording begun above has raised it to 1,
        // without one it stays 0.
        m_root->disconnectHost();
        EXPECT_EQ(storedNumber(song), row.transportDevice ? 1 : 0) << row.name;
        // Switched off again so that the next row's setRecording(true) is a real change of state.
        m_host->transport()->setRecording(false);
        row.restore(m_host.get());
    }
}

// Follows one number through the whole test: 0 after connecting, 4 from the second project's
// mirror, 6 after two recordings, 7 after a third.
TEST_F(RootTransportTest, TheSessionNumberTravelsBetweenTransportAndMirrors)
{
    SimHost::SimProject* first = manager()->open(QStringLiteral("first"));
    SimHost::SimProject* second = manager()->open(QStringLiteral("second"));
    SimHost::SimProject* third = manager()->open(QStringLiteral("third"));
    manager()->activate(first);
    connect();
    ZuMox3HostTransportDevice* device = m_root->transportDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->recordingSessionNumber(), 0);

    // Activation hands the mirror's number to the transport device.
    mirror(second)->setRecordingSessionNumber(4);
    // The first project is still the active one when the second gets its 4, so this call is the
    // step that replaces the device's 0.
    manager()->activate(second);
    EXPECT_EQ(device->recordingSessionNumber(), 4);
    record();
    record();
    EXPECT_EQ(device->recordingSessionNumber(), 6);

    // A closed project's mirror takes the number with it.
    first->addRef();
    // The reference taken just before keeps the project usable after the close, so its number can
    // still be read. It was not active during the recordings, so the 6 comes from the transport
    // device and not from its own mirror.
    manager()->close(first);
    EXPECT_EQ(storedNumber(first), 6);
    first->release();

    // The take-down writes the number into every mirror, after the
    // transport device and the mixer have gone.
    record();
    // Set after the third recording, so that the lines compared below come from the take-down
    // alone.
    const int mark = m_host->log().mark();
    m_root->disconnectHost();
    const QStringList lines =
        m_host->log().since(mark).filter(QRegularExpression("removeTransportSlave|(talkback|delayCompConstrained) "
                                                            "FUnknown|setAttribute|removeStorage|removeDependent$|"
                                                            "removeProjectNotification"));
    // Four lines for the transport device and the mixer, two for each of the two mirrors and two
    // for the managers make ten. The slices below count on these positions, so a different total
    // ends the test here with the lines printed.
    ASSERT_EQ(lines.size(), 10) << qPrintable(lines.join('\n'));
    // The talkback member is left by the switch value and the control room,
    // the delay member by the mixer.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"host transport IHostTransportState.removeTransportSlave",
                                            "host talkback FUnknown.queryInterface FUnknown",
                                            "host talkback FUnknown.queryInterface FUnknown",
                                            "host delayCompConstrained FUnknown.queryInterface FUnknown"}));
    // The mirrors go in the host's project order; each stores the number
    // before it stops listening.
    QStringList mirrors;
    // The first project was closed above and has no mirror left, so two projects with two lines
    // each fill positions 4 to 7.
    for (const char* name : {"second", "third"}) {
        mirrors << QStringLiteral("host %1 IHostObject.setAttribute %2 1")
                       .arg(QLatin1String(name), QString::fromLatin1(ZuMox3HostProject::sectionKey()))
                << QStringLiteral("host %1 IHostProjectDocument.removeStorageNotification").arg(QLatin1String(name));
    }
    EXPECT_EQ(lines.mid(4, 4), mirrors);
    // The root's own registrations with the device and project managers go last, after the mirrors
    // have stored their numbers.
    EXPECT_EQ(lines.mid(8), (QStringList{"host devices IHostDeviceManager.removeDependent",
                                         "host projects IHostProjectManager.removeProjectNotification"}));
    EXPECT_EQ(storedNumber(second), 7);
    // The third project was open but at no time active, and still receives the 7.
    EXPECT_EQ(storedNumber(third), 7);
    EXPECT_EQ(m_host->transport()->slaveCount(), 0);
}

} // namespace
