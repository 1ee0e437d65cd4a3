#pragma once

#include "platform/zulumostandindriver.h"

#include <QByteArray>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

// Real sound on Linux through alsa-lib: the PCM named in the registry (the
// Device value of kSettingsKey, "default" unless set) for playback and, when
// it opens, for capture. One ALSA period per buffer half, two periods; a block
// thread reads a capture period, runs the block and writes a playback period,
// so the device's clock paces the program. Samples stay in the PCM's own
// format: the halves are interleaved to and from ALSA's buffers byte for byte.
// A device that never makes the thread wait (the "null" PCM) is paced to the
// block period instead.
class ZuLumoAlsaDriver : public ZuLumoStandInDriver
{
public:
    // Built-in server name and class id, as the registry resource lists them.
    static constexpr const char* kServerName = "builtin:alsa";
    static constexpr const char* kClassIdText = "{DF55A052-144E-4027-90CD-E29B01637D93}";
    static constexpr const char* kDriverName = "Orvanta ALSA Driver";
    // Where the PCM name is read, under HKEY_LOCAL_MACHINE.
    static constexpr const char* kSettingsKey = "SOFTWARE\\Tarvik\\Orvanta ALSA Driver";
    static constexpr const char* kDeviceValue = "Device";
    static constexpr const char* kDefaultDevice = "default";

    // Creator of the class-factory table.
    static std::int32_t create(const ZuClassId& classId, const ZuClassId& iid, void** object);

    // The sample type of an ALSA format (snd_pcm_format_t); -1 for formats
    // the program cannot take.
    static std::int32_t sampleTypeOf(int alsaFormat);

    // Opens the PCM and reads what it supports; 0 with errorText's reason
    // when playback cannot be opened or configured.
    std::int32_t initialise(void* systemHandle) override;
    // Configures both streams for periods of exactly frames; refused when ALSA
    // cannot take that size.
    std::int32_t createBuffers(LumoBufferInfo* requests, std::int32_t count, std::int32_t frames,
                               const LumoCallbacks* callbacks) override;
    // A new rate needs the streams configured again: with buffers, the
    // program is asked to reset.
    std::int32_t setRate(double rate) override;

    // Observation: the PCM name in use and ALSA's reason for the last refusal.
    QByteArray deviceName() const;
    QByteArray lastError() const;

protected:
    bool startBlocks() override;
    void stopBlocks() override;
    void fillInputBytes(int channel, std::int32_t type, void* bytes, int frames) override;

private:
    // What one stream was set up with.
    struct Stream
    {
        snd_pcm_t* pcm = nullptr;
        int format = 0; // snd_pcm_format_t
        int channels = 0;
        int sampleBytes = 0;
        std::vector<std::uint8_t> period; // interleaved frames of one period
    };

    explicit ZuLumoAlsaDriver(const ZuClassId& classId);
    ~ZuLumoAlsaDriver() override;

    // Opens a stream of the device and picks its format (the wanted one when
    // allowed), channel count and rates; empty or ALSA's reason.
    QByteArray openStream(Stream& stream, bool isCapture, int wantedFormat, QVector<double>* rates);
    // Period sizes a stream allows at a rate with two periods.
    QByteArray periodRange(const Stream& stream, unsigned rate, long* minimum, long* maximum);
    // Hardware and software parameters of a stream for periods of frames.
    QByteArray configure(Stream& stream, bool isCapture, int frames, long* bufferFrames);
    void closeStreams();

    // Audio thread: the block loop.
    void pump();
    // Audio thread: whether the device makes the next block wait by itself.
    bool devicePaces();
    // Audio thread: moves one period through a stream, recovering from xruns;
    // false on an error ALSA cannot recover from.
    bool transfer(Stream& stream, bool isCapture);
    // Audio thread: the output halves of the block just run into the playback period.
    void interleaveOutputs();

    Stream m_playback;
    Stream m_capture;
    QByteArray m_device;
    QByteArray m_error;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_failure{0}; // the ALSA error that ended the loop
    int m_periodFrames = 0;
};
