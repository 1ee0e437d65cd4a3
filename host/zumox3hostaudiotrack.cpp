/*
 * Binds an audio track's switches to its host channel and keeps its colour in step with the host.
 * Both syncMedia and updateFromHost run bindValues; updateFromHost then also refreshes the colour
 * if the host has a pending change. Media and plug-in calls are passed on to helpers.
 */
#include "host/zumox3hostaudiotrack.h"

#include "host/hostapi/ihostobject.h"
#include "host/hostinterface.h"

namespace {

const char kAudioTrackName[] = "ZuMox3HostAudioTrack";

} // namespace

ZuMox3HostAudioTrack::ZuMox3HostAudioTrack(ZuMox3HostProject* owner, Tarvik::FUnknown* hostTrack,
                                           Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostTrack(QString::fromLatin1(kAudioTrackName), hostTrack, owner, trackNumber)
{
    // Finding the context needs both the main interface and the container; if either is missing,
    // the colour mirror is given no context here.
    if (mainInterface() && hostContainer) {
        m_trackContext = trackContextOf(hostContainer, mainInterface());
        colorMirror().setContext(m_trackContext);
    }
    // Comes after setContext, so a notice raised by setting the context cannot reach a track still
    // being built.
    colorMirror().addColorListener(this);
}

ZuMox3HostAudioTrack::~ZuMox3HostAudioTrack()
{
    // The track owns the context it got from trackContextOf.
    releaseInterface(m_trackContext);
}

void ZuMox3HostAudioTrack::addMidiClip(ZuMediaClip*, IZuHostProjectEdit*) {}

QList<IZuHostMedia*> ZuMox3HostAudioTrack::media()
{
    return mediaChildren("ZuMox3HostAudioEvent");
}

void ZuMox3HostAudioTrack::pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellPluginLoaded(plugin, slot);
}

void ZuMox3HostAudioTrack::pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellPluginRemoved(plugin, slot);
}

void ZuMox3HostAudioTrack::bindValues()
{
    ZuMox3HostTrack::bindValues();
    // Without a channel there is nothing to bind the three switches to; the next syncMedia or
    // updateFromHost tries again.
    if (!hostChannel())
        return;
    bindValue(QStringLiteral("record"), "recordEnable", true);
    bindValue(QStringLiteral("solo"), "solo", true);
    bindValue(QStringLiteral("mute"), "mute", true);
}

void ZuMox3HostAudioTrack::syncMedia()
{
    bindValues();
}

void ZuMox3HostAudioTrack::updateFromHost()
{
    bindValues();
    if (!hostTrack() || !mainInterface())
        return;
    const std::int32_t change = mainInterface()->pendingChange();
    // Any change re-reads the colour; code 8 changes nothing else.
    if (change > 0)
        colorMirror().refresh();
}
