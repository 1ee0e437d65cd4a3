/*
 * Runs audio blocks without hardware: runBlock puts the device's block between enterBlock and
 * leaveBlock and calls the test's hooks on the caller's thread. The channel names set in the
 * constructor give the number of buffers and m_blockSize gives their length, so shapeBuffers has
 * to follow a change of either. A device exists only after selectDriver has succeeded, and its
 * presence is what isRunning reports.
 */
#include "zutestaudio.h"

#include "audio/driver/iaudioclient.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudiorenderscope.h"

ZuTestAudio::ZuTestAudio(IAudioClient* client, int inputs, int outputs)
    : ZuAbstractAudio(client)
{
    m_driverNames = QStringList{QStringLiteral("Test Driver A"), QStringLiteral("Test Driver B")};
    for (int i = 0; i < inputs; ++i)
        m_inputChannelNames.append(QStringLiteral("In %1").arg(i + 1));
    for (int i = 0; i < outputs; ++i)
        m_outputChannelNames.append(QStringLiteral("Out %1").arg(i + 1));
    shapeBuffers();
}

// Audio thread.
bool ZuTestAudio::runBlock()
{
    if (blockEntered)
        blockEntered();
    // A refused block skips the device, blockWork and the count, but leaveBlock still follows, so
    // the pair stays balanced.
    const bool renders = enterBlock();
    if (renders) {
        ZuAudioRenderScope render;
        if (m_device)
            m_device->processBlock();
        if (blockWork)
            blockWork();
        m_rendered.fetch_add(1);
    }
    leaveBlock();
    return renders;
}

void ZuTestAudio::setDriverList(const QStringList& names)
{
    m_driverNames = names;
}

void ZuTestAudio::setBufferSizeForTest(int frames)
{
    m_blockSize = frames;
    shapeBuffers();
}

void ZuTestAudio::setDefaultDriverFails(bool fails)
{
    m_defaultFails = fails;
}

int ZuTestAudio::renderedBlocks() const { return m_rendered.load(); }
int ZuTestAudio::defaultDriverRequests() const { return m_defaultRequests; }
QStringList ZuTestAudio::selectedDrivers() const { return m_selected; }

bool ZuTestAudio::isRunning()
{
    return m_device != nullptr;
}

bool ZuTestAudio::selectDefaultDriver()
{
    // Counted before the failure switch is read, so refused requests count too.
    ++m_defaultRequests;
    return !m_defaultFails && selectDriver(0);
}

int ZuTestAudio::currentDriverIndex()
{
    return m_current;
}

// Like the base, but the current index moves with the selection.
bool ZuTestAudio::selectDriver(int index)
{
    // value() gives an empty name for an index outside the list, so -1 fails here before anything
    // changes.
    const QString name = driverNames().value(index);
    if (name.isEmpty())
        return false;
    if (index == m_current)
        return true;
    const bool wasMuted = isMuted();
    setMuted(true);
    if (m_device) {
        // The client hears of the change while the old device still exists.
        if (m_client)
            m_client->driverAboutToChange();
        delete m_device;
        m_device = nullptr;
    }
    // Index and new device are both in place before driverChanged, so the client can ask for them
    // there.
    m_current = index;
    m_selected.append(name);
    m_device = new ZuAudioDevice(this, nullptr);
    if (m_client)
        m_client->driverChanged();
    setMuted(wasMuted);
    return true;
}

// Audio thread.
float* ZuTestAudio::inputChannelBuffer(int channel)
{
    if (channel < 0 || channel >= int(m_inputs.size()))
        return nullptr;
    return m_inputs[size_t(channel)].data();
}

// Audio thread.
float* ZuTestAudio::outputChannelBuffer(int channel)
{
    if (channel < 0 || channel >= int(m_outputs.size()))
        return nullptr;
    return m_outputs[size_t(channel)].data();
}

bool ZuTestAudio::setSampleRate(double rate)
{
    m_sampleRate = rate;
    return true;
}

void ZuTestAudio::shapeBuffers()
{
    // Channel pointers handed out earlier may no longer be valid after this.
    m_inputs.assign(size_t(m_inputChannelNames.size()), std::vector<float>(size_t(m_blockSize)));
    m_outputs.assign(size_t(m_outputChannelNames.size()), std::vector<float>(size_t(m_blockSize)));
}
