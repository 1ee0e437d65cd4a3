#pragma once

// The transport's attributes as a media project's document holds them: the
// state applied when the project is realised, and the four values set when
// the project takes the transport.
struct ZuTransportAttributes
{
    static constexpr int kMarkerCount = 4;

    double position = 0.0;
    double tempo = 120.0;
    double cycle = 0.0;
    double markers[kMarkerCount] = {0.0, 8.0, 16.0, 32.0};
    double numerator = 4.0;
    double denominator = 4.0;
    double autoScroll = 1.0;
    double stationary = 0.0;
    double syncToHost = 0.0;
    double sendMtc = 0.0;
};
