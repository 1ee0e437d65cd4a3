/*
 * Keeps a copy of the host's name for the track's MIDI output. bindValues binds the output value
 * once the track has a host channel and reads the name the first time; after that, notifyChange
 * reads it again when the host reports a change of that same node.
 */
#include "host/zumox3hostmiditrack.h"

#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostvalue.h"
#include "host/hostinterface.h"
#include "host/zumox3hostvalue.h"
#include "platform/zucodepage.h"


namespace {

const char kMidiTrackName[] = "ZuMox3HostMidiTrack";
// Used both to bind the value and to look it up again, so the two must share this name.
const QString kOutputValue = QStringLiteral("midiOutputName");

} // namespace

ZuMox3HostMidiTrack::ZuMox3HostMidiTrack(Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner,
                                         Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostTrack(QString::fromLatin1(kMidiTrackName), hostTrack, owner, trackNumber)
    , m_trackMain(queryHost<Tarvik::IHostObject>(hostTrack))
{
    if (m_trackMain && hostContainer) {
        m_trackContext = trackContextOf(hostContainer, m_trackMain);
        colorMirror().setContext(m_trackContext);
    }
    colorMirror().addColorListener(this);
}

ZuMox3HostMidiTrack::~ZuMox3HostMidiTrack()
{
    // Both interfaces are owned by the track: the first comes from its own query, the second from
    // trackContextOf.
    releaseInterface(m_trackMain);
    releaseInterface(m_trackContext);
}

void ZuMox3HostMidiTrack::addMidiClip(ZuMediaClip*, IZuHostProjectEdit*) {}

QList<IZuHostMedia*> ZuMox3HostMidiTrack::media()
{
    return mediaChildren("ZuMox3HostMidiPart");
}

IZuHostValue* ZuMox3HostMidiTrack::findValue(const QString&)
{
    return nullptr;
}

void ZuMox3HostMidiTrack::bindValues()
{
    ZuMox3HostTrack::bindValues();
    // Binds the output only once: with the value present, later updates stop here and do not
    // re-read the name. Without a channel, the next update tries again.
    if (!hostChannel() || hostValue(kOutputValue))
        return;
    bindValue(kOutputValue, "output");
    // Must follow bindValue, because it looks the value up by name.
    readMidiOutputName();
}

void ZuMox3HostMidiTrack::readMidiOutputName()
{
    ZuMox3HostValue* value = hostValue(kOutputValue);
    QString wide;
    // If the value is not bound or its text cannot be read, the old name stays rather than being
    // cleared.
    if (!value || !parameterText(value->hostNode(), wide))
        return;
    // Through the system's 8-bit page, read back as UTF-8.
    QByteArray text;
    if (!ZuCodePage::fromUtf16(ZuCodePage::kAnsi, reinterpret_cast<const char16_t*>(wide.utf16()), wide.size(), text))
        return;
    const QString name = QString::fromUtf8(text);
    if (name != m_midiOutputName)
        m_midiOutputName = name;
}

void ZuMox3HostMidiTrack::notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message)
{
    ZuMox3HostTrack::notifyChange(changedObject, message);
    ZuMox3HostValue* value = hostValue(kOutputValue);
    // The changed object may arrive under another interface, so it is asked for IHostValue before
    // its address is compared with the bound node.
    auto* changed = queryHost<Tarvik::IHostValue>(changedObject);
    const bool output = changed && value && changed == value->hostNode();
    // The comparison is already stored, so the query's reference can go back whether or not the
    // node matched.
    releaseInterface(changed);
    if (output)
        readMidiOutputName();
}

void ZuMox3HostMidiTrack::updateFromHost()
{
    bindValues();
}
