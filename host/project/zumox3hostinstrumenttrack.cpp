/*
 * Finds the instrument slot in a track's mixer channel and reads or changes the instrument through
 * that slot's text parameter. The getter and the setter both fetch the parameter anew through one
 * private lookup and release it after use, so no parameter pointer is kept between calls. Insert
 * changes go straight on to the base's listener calls.
 */
#include "host/project/zumox3hostinstrumenttrack.h"

#include "host/hostapi/ihostchannel.h"
#include "host/access/hostinterface.h"

#include <cstring>

namespace {

const char kInstrumentTrackName[] = "ZuMox3HostInstrumentTrack";
const char kSlotClass[] = "Slot";
const char kEffectType[] = "effectType";
const char kNoInstrument[] = "No MOX Instrument";

} // namespace

ZuMox3HostInstrumentTrack::ZuMox3HostInstrumentTrack(Tarvik::FUnknown* hostTrack, ZuMox3HostProject* owner,
                                                     Tarvik::FUnknown* hostContainer, std::int32_t trackNumber)
    : ZuMox3HostMidiTrack(hostTrack, owner, hostContainer, trackNumber)
{
    // The MIDI base has already passed its own track name up, so the name is replaced here, after
    // the base constructor has run.
    ZuObject::setName(QString::fromLatin1(kInstrumentTrackName));
    setObjectName(QString::fromLatin1(kInstrumentTrackName));
}

Tarvik::FUnknown* ZuMox3HostInstrumentTrack::instrumentParameter()
{
    auto* channel = queryHost<Tarvik::IHostChannel>(hostChannel());
    if (!channel)
        return nullptr;
    Tarvik::FUnknown* slot = nullptr;
    const std::int32_t count = channel->countSubObjects();
    // Runs backwards and stops at the first match: with sub-objects Slot, Slot, Other it skips
    // index 2 and takes index 1.
    for (std::int32_t i = count - 1; i >= 0 && !slot; --i) {
        Tarvik::FIDString className = channel->subObjectClass(i);
        if (className && std::strcmp(className, kSlotClass) == 0)
            slot = channel->subObject(i);
    }
    channel->release();
    auto* slotChannel = queryHost<Tarvik::IHostChannel>(slot);
    Tarvik::FUnknown* parameter = slotChannel ? slotChannel->findParameter(kEffectType) : nullptr;
    releaseInterface(slotChannel);
    return parameter;
}

QString ZuMox3HostInstrumentTrack::instrumentName()
{
    Tarvik::FUnknown* parameter = instrumentParameter();
    QString text;
    parameterText(parameter, text);
    releaseInterface(parameter);
    // The host's placeholder text becomes an empty string, so setInstrument with an empty name
    // returns early when nothing is loaded.
    return text == QLatin1String(kNoInstrument) ? QString() : text;
}

void ZuMox3HostInstrumentTrack::setInstrument(const QString& name)
{
    if (instrumentName() == name)
        return;
    Tarvik::FUnknown* parameter = instrumentParameter();
    chooseByText(parameter, name);
    releaseInterface(parameter);
}

void ZuMox3HostInstrumentTrack::pluginInsertLoaded(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellPluginLoaded(plugin, slot);
}

void ZuMox3HostInstrumentTrack::pluginInsertRemoved(IZuHostPlugin* plugin, std::int32_t slot)
{
    tellPluginRemoved(plugin, slot);
}
