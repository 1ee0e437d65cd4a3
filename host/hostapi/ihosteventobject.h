#pragma once

#include "framework/sdkbase/funknown.h"
#include "framework/sdkbase/interfaceids.h"

namespace Tarvik {

class IHostChildEnumerator;

// Operations of the host's arrangement objects (tracks, events, parts and
// their containers). Colours are 0xAARRGGBB and belong to the object within
// a context (the track context).
class IHostEventObject : public FUnknown
{
public:
    static constexpr TUID iid = Iid::IHostEventObject;

    // 4: kResultOk and the colour when the object has one in the context.
    virtual tresult getColor(FUnknown* context, std::uint32_t& color) = 0;
    // 5
    virtual tresult setColor(FUnknown* context, std::uint32_t color) = 0;
    // 6: this container's container for the object (the track context),
    // with a reference, or null.
    virtual FUnknown* containerOf(FUnknown* object) = 0;

    // Timing of events and parts in seconds, within the track context; the
    // setters take the edit hook (may be null) and answer kResultOk when
    // the host accepts.
    // 7
    virtual tresult getStart(FUnknown* context, double& seconds) = 0;
    // 8
    virtual tresult setStart(FUnknown* context, double seconds, FUnknown* edit) = 0;
    // 9
    virtual tresult getEnd(FUnknown* context, double& seconds) = 0;
    // 10: an absolute end.
    virtual tresult setEnd(FUnknown* context, double seconds, FUnknown* edit) = 0;
    // 11: the event's offset into its clip.
    virtual tresult setOffset(FUnknown* context, double seconds, FUnknown* edit) = 0;
    // 12
    virtual tresult getLength(FUnknown* context, double& seconds) = 0;
    // 13
    virtual tresult setLength(FUnknown* context, double seconds, FUnknown* edit) = 0;

    // Of a track context: its audio events and its MIDI parts, each a host
    // object whose children are the items in host order; no reference.
    // 14
    virtual FUnknown* eventList() = 0;
    // 15
    virtual FUnknown* partList() = 0;
    // 16: the note container of a part within this track context, with a
    // reference, or null.
    virtual FUnknown* noteContainer(FUnknown* part) = 0;

    // Of a MIDI part: a new enumerator of its contents (notes and other
    // objects), or null.
    // 17
    virtual IHostChildEnumerator* contents() = 0;
    // 18: the part's pending change flags (4 notes, 8 note data).
    virtual std::int32_t changeFlags() = 0;

protected:
    ~IHostEventObject() = default;
};

} // namespace Tarvik
