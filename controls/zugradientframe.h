#pragma once

#include <QColor>
#include <QFrame>

// Background of track headers, lanes and channel strips: a vertical
// gradient from the top colour through the middle colour (at the middle
// stop) to the bottom colour, reached at half the height and kept below.
// New frames take the process-wide defaults; the start-up sets them before
// any frame is made. GUI thread.
class ZuGradientFrame : public QFrame
{
    Q_OBJECT

public:
    // The shared defaults: white, (240, 240, 240), (225, 225, 225) and 0.5
    // until setGradientColors is called.
    struct Colors
    {
        QColor top;
        QColor middle;
        QColor bottom;
        double middleStop = 0.5;
    };

    explicit ZuGradientFrame(QWidget* parent = nullptr);

    // Sets the shared defaults for frames made from now on.
    static void setGradientColors(const QColor& top, const QColor& middle, const QColor& bottom,
                                  double middleStop);
    static Colors gradientColors();

    // This frame's own colours; repaints.
    void setColors(const Colors& colors);
    Colors colors() const { return m_colors; }
    void setMiddleStop(double middleStop);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Colors m_colors;
};

// Gives the frame the current track colour pair: A at the top, B at the
// bottom, their channel-wise integer average in the middle, stop 0.5.
void applyTrackColors(ZuGradientFrame* frame);
// Advances the shared track colour pair, one step per track; reset starts
// again from (48, 48, 48) and (16, 16, 16), so the first track after a reset
// gets (64, 48, 48) and (32, 16, 16).
void nextTrackColors(bool reset);
