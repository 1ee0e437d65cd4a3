#pragma once

class QColor;
class QPainter;

// Draws peak columns (one array per channel, for each column the maximum
// byte then the minimum byte, 255 reaching just under half a lane) as one
// lane per channel over the given height: column i at x + i, from the
// painter's y 0 down. reserved has no effect.
void drawPeakWaveform(QPainter* painter, const QColor& color, float reserved, double height, char** peaks,
                      int channels, int columns, double x);
