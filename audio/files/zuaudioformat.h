#pragma once

#include <QtGlobal>

// Stream format of the block codecs and the file converter, copied by value.
struct ZuAudioFormat
{
    // Containers.
    static constexpr int kNoContainer = -1;
    static constexpr int kWave = 0;
    static constexpr int kAIFF = 1;
    // A format whose bit rate is given rather than computed.
    static constexpr int kGivenBitRate = 2;

    double sampleRate = 0.0;
    int channels = 0;
    // Bytes per frame (WAV block align; AIFF frame size).
    int frameBytes = 0;
    // File position of the first frame.
    qint64 dataStart = 0;
    // Frames in the file; 0 while not yet known.
    qint64 frames = 0;
    // kbit/s, computed unless the container is kGivenBitRate; no file stores it.
    int bitRate = 0;
    // WAV speaker mask; 0 for the default.
    quint32 channelMask = 0;
    int container = kNoContainer;
    // Sample-format code of the audio files (ZuAudioFile::kSample16 ...).
    int sampleFormat = -1;

    // Stores the rate and recomputes the bit rate.
    void setSampleRate(double rate);
    // Stores the code; the frame size and bit rate follow from its bits.
    void setSampleFormat(int code);

private:
    void updateBitRate();
};
