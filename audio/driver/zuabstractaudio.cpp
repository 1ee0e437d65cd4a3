/*
 * Supplies the default behaviour behind the audio back ends: many queries answer with empty lists,
 * zero or false until a back end overrides them, and the by-name selectors turn a name into an
 * index for the virtual selector. Beneath that lies the fence between the muting thread and the
 * audio thread. A block counts itself in, renders the graph device only if it is alone and not
 * muted, and counts itself out, while muting raises a flag and waits for the count to reach zero.
 * Switching drivers relies on that fence to swap the graph device between blocks.
 */
#include "audio/driver/zuabstractaudio.h"

#include "audio/driver/iaudioclient.h"
#include "audio/zuaudiodevice.h"
#include "audio/zuaudiorenderscope.h"

#include <thread>

namespace {

const QString kDefaultDriverName = QStringLiteral("Lumo Multimedia Driver");
const QString kDefaultBufferSizeName = QStringLiteral("1024");

// Offered sample rates in Hz, ended by 0.
constexpr double kStandardSampleRates[] = {
    11025, 22050, 32000, 44100, 48000, 64000, 88200, 96000,
    128000, 176400, 192000, 352800, 384000, 0.0,
};
// The scan in standardSampleRates() stops at the closing 0.0, at index 13, long before this bound,
// so the table has to keep that last entry.
constexpr int kMaxSampleRates = 1000;

// Pause between looks at a running block while muting.
constexpr auto kMuteWaitSleep = std::chrono::milliseconds(1);

// Exact, case-sensitive match: the first position for a name listed twice, -1 for an unknown one,
// which callers must test before using it as an index.
int indexOf(const QStringList& names, const QString& name)
{
    return names.indexOf(name);
}

} // namespace

ZuAbstractAudio::ZuAbstractAudio(IAudioClient* client)
    : m_client(client)
{
}

ZuAbstractAudio::~ZuAbstractAudio()
{
    delete m_device;
}

bool ZuAbstractAudio::isRunning() { return false; }
bool ZuAbstractAudio::hasInputDrivers() { return false; }
bool ZuAbstractAudio::hasInstalledDrivers() { return true; }

bool ZuAbstractAudio::selectDefaultDriver()
{
    return selectDriverByName(kDefaultDriverName);
}

QStringList ZuAbstractAudio::driverNames() { return m_driverNames; }

// value() gives an empty string for an index outside the list, so a back end without drivers
// reports an empty name.
QString ZuAbstractAudio::currentDriverName()
{
    return driverNames().value(currentDriverIndex());
}

int ZuAbstractAudio::currentDriverIndex() { return 0; }

bool ZuAbstractAudio::selectDriverByName(const QString& name)
{
    const int index = indexOf(driverNames(), name);
    return index >= 0 && selectDriver(index);
}

bool ZuAbstractAudio::selectDriver(int index)
{
    // An index outside the list yields an empty name and is refused before anything is muted or
    // closed.
    const QString name = driverNames().value(index);
    if (name.isEmpty())
        return false;
    // Already current: the graph device stays as it is and the client hears nothing.
    if (name == currentDriverName())
        return true;
    // A caller that had muted (a suspended audio system) stays muted.
    const bool wasMuted = isMuted();
    // Waits out a running block, so the audio thread is no longer inside the graph device when it
    // is deleted below.
    setMuted(true);
    if (m_device) {
        if (m_client)
            m_client->driverAboutToChange();
        delete m_device;
        // Cleared so that audioDevice() cannot hand out the deleted object while its successor is
        // being constructed.
        m_device = nullptr;
    }
    m_device = new ZuAudioDevice(this, nullptr);
    if (m_client)
        m_client->driverChanged();
    // Blocks may render again only after the new graph device exists and the client has been told.
    setMuted(wasMuted);
    return true;
}

bool ZuAbstractAudio::selectDefaultInputDriver()
{
    return selectDriverByName(kDefaultDriverName);
}

QStringList ZuAbstractAudio::inputDriverNames() { return m_inputDriverNames; }

QString ZuAbstractAudio::currentInputDriverName()
{
    return inputDriverNames().value(currentInputDriverIndex());
}

int ZuAbstractAudio::currentInputDriverIndex() { return 0; }

bool ZuAbstractAudio::selectInputDriverByName(const QString& name)
{
    const int index = indexOf(inputDriverNames(), name);
    return index >= 0 && selectInputDriver(index);
}

bool ZuAbstractAudio::selectInputDriver(int index) { return false; }

bool ZuAbstractAudio::isInputChannelActive(int channel) { return true; }
bool ZuAbstractAudio::setInputChannelActive(int channel, bool on) { return true; }
float* ZuAbstractAudio::inputChannelBuffer(int channel) { return nullptr; }
QStringList ZuAbstractAudio::inputChannelNames() { return m_inputChannelNames; }
QString ZuAbstractAudio::inputPairName() { return m_inputPairName; }

bool ZuAbstractAudio::isOutputChannelActive(int channel) { return true; }
bool ZuAbstractAudio::setOutputChannelActive(int channel, bool on) { return true; }
float* ZuAbstractAudio::outputChannelBuffer(int channel) { return nullptr; }
QStringList ZuAbstractAudio::outputChannelNames() { return m_outputChannelNames; }
QString ZuAbstractAudio::outputPairName() { return m_outputPairName; }

QStringList ZuAbstractAudio::clockSourceNames() { return {}; }
int ZuAbstractAudio::clockSourceCount() { return 0; }
bool ZuAbstractAudio::selectClockSource(int index) { return false; }
int ZuAbstractAudio::currentClockSourceIndex() { return 0; }

QStringList ZuAbstractAudio::sampleRateNames()
{
    updateSampleRates();
    QStringList names;
    for (int rate : qAsConst(m_sampleRates))
        names.append(QStringLiteral("%1").arg(double(rate)));
    return names;
}

int ZuAbstractAudio::updateSampleRates()
{
    m_sampleRates = standardSampleRates();
    return m_sampleRates.size();
}

QList<int> ZuAbstractAudio::standardSampleRates()
{
    QList<int> rates;
    for (int i = 0; i < kMaxSampleRates && kStandardSampleRates[i] != 0.0; ++i)
        rates.append(int(kStandardSampleRates[i]));
    return rates;
}

double ZuAbstractAudio::sampleRate() { return m_sampleRate; }

bool ZuAbstractAudio::setSampleRate(double rate)
{
    m_sampleRate = rate;
    return false;
}

// With 48000 the loop stops at index 4 of the standard list. A rate that is not listed gives 0,
// the same answer as for the first entry, so 0 alone does not prove a match.
int ZuAbstractAudio::currentSampleRateIndex()
{
    updateSampleRates();
    for (int i = 0; i < m_sampleRates.size(); ++i) {
        if (double(m_sampleRates.at(i)) == m_sampleRate.load())
            return i;
    }
    return 0;
}

double ZuAbstractAudio::sampleRateAt(int index)
{
    updateSampleRates();
    return index >= 0 && index < m_sampleRates.size() ? double(m_sampleRates.at(index)) : 0.0;
}

int ZuAbstractAudio::inputLatency() { return 0; }
int ZuAbstractAudio::outputLatency() { return 0; }
bool ZuAbstractAudio::showControlPanel() { return false; }
bool ZuAbstractAudio::hasControlPanel() { return false; }
double ZuAbstractAudio::samplePosition() { return 0.0; }
double ZuAbstractAudio::systemTime() { return 0.0; }

void ZuAbstractAudio::blockTime(double* samplePosition, double* systemTimeNs)
{
    *samplePosition = this->samplePosition();
    *systemTimeNs = systemTime();
}

bool ZuAbstractAudio::hasBufferSizes() { return false; }

bool ZuAbstractAudio::selectDefaultBufferSize()
{
    return selectBufferSizeByName(kDefaultBufferSizeName);
}

QStringList ZuAbstractAudio::bufferSizeNames() { return {}; }

QString ZuAbstractAudio::currentBufferSizeName()
{
    // Without a list of sizes the frame count itself serves as the name, so 1024 frames read
    // "1024".
    if (hasBufferSizes())
        return bufferSizeNames().value(currentBufferSizeIndex());
    return QString::number(bufferSize());
}

int ZuAbstractAudio::currentBufferSizeIndex() { return 0; }
bool ZuAbstractAudio::selectBufferSize(int index) { return false; }

bool ZuAbstractAudio::selectBufferSizeByName(const QString& name)
{
    const int index = indexOf(bufferSizeNames(), name);
    return index >= 0 && selectBufferSize(index);
}

void ZuAbstractAudio::notifyDriverAboutToChange()
{
    if (m_client)
        m_client->driverAboutToChange();
}

int ZuAbstractAudio::extraQuery() { return 0; }
void ZuAbstractAudio::extraHook1() {}
void ZuAbstractAudio::extraHook2() {}
void ZuAbstractAudio::extraHook3() {}
void ZuAbstractAudio::extraHook4() {}

// Audio thread.
int ZuAbstractAudio::blockSize() { return m_blockSize; }
// Audio thread.
int ZuAbstractAudio::bufferSize() { return m_blockSize; }

void ZuAbstractAudio::setMuted(bool on)
{
    // Mutes do not nest here: a repeated call returns at once, and a single unmute ends them all.
    if (on == m_muted.load())
        return;
    m_muted.store(on);
    if (!on)
        return;
    // No time limit: returning while a block still runs would let the
    // caller edit the graph under render.
    while (m_activeBlocks.load() > 0)
        std::this_thread::sleep_for(kMuteWaitSleep);
}

// Audio thread.
int ZuAbstractAudio::processDeviceBlock()
{
    // enterBlock() counts the block in even when it answers false, so leaveBlock() has to follow
    // on both paths. The mute is tested before m_device is read, which keeps a block away from the
    // pointer while selectDriver() replaces it.
    if (enterBlock() && m_device) {
        ZuAudioRenderScope render;
        m_device->processBlock();
    }
    return leaveBlock();
}

bool ZuAbstractAudio::isMuted() const { return m_muted.load(); }
ZuAudioDevice* ZuAbstractAudio::audioDevice() const { return m_device; }
IAudioClient* ZuAbstractAudio::client() const { return m_client; }

// Audio thread.
bool ZuAbstractAudio::enterBlock()
{
    // The count goes up before the mute flag is read. In the opposite order a block could see no
    // mute, the muting thread could see no block, and both would go on into the graph.
    return enterFirstBlock() && !m_muted.load();
}

// Audio thread.
bool ZuAbstractAudio::enterFirstBlock()
{
    // fetch_add returns the old value: 0 for a block that enters alone, 1 for one that overlaps it
    // and therefore must not render.
    return m_activeBlocks.fetch_add(1) == 0;
}

// Audio thread.
int ZuAbstractAudio::leaveBlock()
{
    // fetch_sub also returns the old value, so with two blocks active the first to leave gets 1
    // and the last gets 0.
    const int left = m_activeBlocks.fetch_sub(1) - 1;
    return left > 0 ? left : 0;
}
