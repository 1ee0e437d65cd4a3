#pragma once

#include "framework/zulistener.h"

#include <cstdint>

class IZuHostMedia;
class IZuHostPlugin;

// Told about a track mirror's media, plug-ins, colour and name.
class IZuHostTrackListener : public ZuListener
{
public:
    virtual void mediaAdded(IZuHostMedia* media) = 0;
    // Before the media's mirror is removed.
    virtual void mediaRemoved(IZuHostMedia* media) = 0;
    virtual void pluginLoaded(IZuHostPlugin* plugin, std::int32_t slot) = 0;
    virtual void pluginRemoved(IZuHostPlugin* plugin, std::int32_t slot) = 0;
    virtual void colorChanged() = 0;
    // The host's "name" parameter of the track changed.
    virtual void nameChanged() = 0;
    // The track's host values were dropped (its channel went) or bound anew
    // (a channel came): findValue answers differently from now on.
    virtual void valuesChanged() = 0;
};
