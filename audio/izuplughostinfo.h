#pragma once

#include <QtGlobal>

#include <string>

// Facts about the host a plug-in instance runs in: its transport, its
// channels and its name. The host side implements it; the product's plug-in
// object answers it too, passing every question on to the host side once
// one is set. The audio driver asks on the audio thread; nothing here locks.
class IZuPlugHostInfo
{
public:
    struct TimeSignature {
        qint32 numerator = 4;
        qint32 denominator = 4;
    };

    // 1: a notice to the host.
    virtual void reservedNotification1() = 0;
    // 2: a native handle of the host, 0 when none.
    virtual quintptr hostHandle() = 0;

    // 3, 4: the instance's channels.
    virtual int inputChannelCount() = 0;
    virtual int outputChannelCount() = 0;

    // 5 to 10: the host's transport. Positions in frames and quarter notes,
    // tempo in beats per minute.
    virtual double samplePosition() = 0;
    virtual double quarterPosition() = 0;
    virtual bool isPlaying() = 0;
    virtual bool isRecording() = 0;
    virtual double tempo() = 0;
    virtual bool hasTempo() = 0;

    // 11 to 14: questions the host side gives a meaning to.
    virtual double reservedReal1() = 0;
    virtual double reservedReal2() = 0;
    virtual double reservedReal3() = 0;
    virtual bool reservedFlag1() = 0;

    // 15
    virtual TimeSignature timeSignature() = 0;

    // 16, 17: 8-bit texts.
    virtual std::string hostName() = 0;
    virtual std::string hostVendor() = 0;

    // 18 to 20: more the host side gives a meaning to.
    virtual bool reservedFlag2() = 0;
    virtual bool reservedFlag3() = 0;
    virtual void reservedNotification2() = 0;

    // 21, 22: connect the host's project to the product's, or let it go.
    virtual void attachHostProject() = 0;
    virtual void detachHostProject() = 0;

protected:
    // Never deleted through this interface.
    ~IZuPlugHostInfo() = default;
};
