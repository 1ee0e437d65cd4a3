#pragma once

#include <QString>

#include <cstdint>

// What a device says about itself.
class IZuHostDevice
{
public:
    // The host node's title; "no name" without a host node.
    virtual QString name() = 0;
    virtual int kind() = 0;
    virtual std::int64_t uniqueId() = 0;

    // Device kinds.
    static constexpr int kOther = 0;
    static constexpr int kInput = 1;
    static constexpr int kGroup = 2;
    static constexpr int kAudio = 3;
    static constexpr int kOutput = 4;
    static constexpr int kInsertSlot = 5;
    static constexpr int kVideoPlayer = 6;
    static constexpr int kStudioChannel = 7;
    static constexpr int kTalkback = 8;
    static constexpr int kControlRoom = 9;
    static constexpr int kInsertedEffect = 10;
    static constexpr int kMidi = 11;
    static constexpr int kInstrument = 12;
    static constexpr int kSynth = 13;
    static constexpr int kEffectChannel = 14;

protected:
    ~IZuHostDevice() = default;
};
