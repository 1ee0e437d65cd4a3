/*
 * Gives names and types to the bytes of an Event. A record comes in through fromEvent, its type
 * field tells which member of the data union applies, and toEvent turns it back into the plain
 * form. Both directions are whole byte copies, so they rely on the size and offset checks at the
 * end, which fix the layout to 48 bytes.
 */
#pragma once

#include "framework/sdkbase/event.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Tarvik {
namespace Mox {

// A note or pressure event of a block: the typed form of the 48-byte event
// record that event lists copy whole.
struct PlugEvent
{
    static constexpr std::uint16_t kNoteOn = 0;
    static constexpr std::uint16_t kNoteOff = 1;
    // The values are not consecutive: 2 has no name here, and an event with an unnamed type still
    // passes through both conversions with its bytes kept.
    static constexpr std::uint16_t kPolyPressure = 3;

    struct NoteOn
    {
        std::int16_t channel;
        std::int16_t pitch;
        float tuning;
        float velocity;
        std::int32_t length;
        std::int32_t noteId;
    };
    struct NoteOff
    {
        std::int16_t channel;
        std::int16_t pitch;
        float velocity;
        std::int32_t noteId;
        // Here tuning comes last and velocity sits at offset 4, where NoteOn has its tuning. Only
        // channel and pitch share their places, so never read one kind through the other's member.
        float tuning;
    };
    struct PolyPressure
    {
        std::int16_t channel;
        std::int16_t pitch;
        float pressure;
        std::int32_t noteId;
    };
    // The data of the type, padded to 24 bytes on an 8-byte boundary.
    union alignas(8) Data
    {
        NoteOn noteOn;
        NoteOff noteOff;
        PolyPressure polyPressure;
        // Spans the whole union; the largest typed member, NoteOn, takes only 20 of the 24 bytes.
        std::uint8_t bytes[24];
    };

    std::int32_t busIndex = 0;
    // Within the block.
    std::int32_t sampleOffset = 0;
    double ppqPosition = 0.0;
    std::uint16_t flags = 0;
    std::uint16_t type = 0;
    // The two 16-bit fields end at 20, and the 8-byte alignment moves data to 24. Empty braces
    // initialise the first union member, so a default event is type 0, kNoteOn, with a zeroed
    // noteOn.
    Data data = {};

    // The two forms of one event.
    static PlugEvent fromEvent(const Event& event)
    {
        PlugEvent typed;
        // The bytes are copied because the two are unrelated types, and reading one through a
        // pointer to the other would break the aliasing rules. The type is not checked here.
        std::memcpy(static_cast<void*>(&typed), &event, sizeof typed);
        return typed;
    }
    Event toEvent() const
    {
        Event event;
        std::memcpy(&event, static_cast<const void*>(this), sizeof event);
        return event;
    }
};

static_assert(sizeof(PlugEvent::NoteOn) == 20, "NoteOn size");
static_assert(sizeof(PlugEvent::NoteOff) == 16, "NoteOff size");
static_assert(sizeof(PlugEvent::PolyPressure) == 12, "PolyPressure size");
static_assert(sizeof(PlugEvent::Data) == 24 && alignof(PlugEvent::Data) == 8, "event data union");
static_assert(sizeof(PlugEvent) == 48 && sizeof(PlugEvent) == sizeof(Event), "PlugEvent size");
static_assert(alignof(PlugEvent) == alignof(Event), "PlugEvent alignment");
static_assert(offsetof(PlugEvent, busIndex) == 0, "PlugEvent busIndex");
static_assert(offsetof(PlugEvent, sampleOffset) == 4, "PlugEvent sampleOffset");
static_assert(offsetof(PlugEvent, ppqPosition) == 8, "PlugEvent ppqPosition");
static_assert(offsetof(PlugEvent, flags) == 16, "PlugEvent flags");
static_assert(offsetof(PlugEvent, type) == 18, "PlugEvent type");
static_assert(offsetof(PlugEvent, data) == 24, "PlugEvent data");
static_assert(offsetof(PlugEvent::NoteOn, tuning) == 4 && offsetof(PlugEvent::NoteOn, velocity) == 8
                  && offsetof(PlugEvent::NoteOn, length) == 12 && offsetof(PlugEvent::NoteOn, noteId) == 16,
              "NoteOn fields");
static_assert(offsetof(PlugEvent::NoteOff, velocity) == 4 && offsetof(PlugEvent::NoteOff, noteId) == 8
                  && offsetof(PlugEvent::NoteOff, tuning) == 12,
              "NoteOff fields");
static_assert(offsetof(PlugEvent::PolyPressure, pressure) == 4 && offsetof(PlugEvent::PolyPressure, noteId) == 8,
              "PolyPressure fields");

} // namespace Mox
} // namespace Tarvik
