#pragma once

#include "controls/zugradientframe.h"
#include "controls/zuguipanel.h"
#include "midi/zumiditrackchannel.h"

#include <QPointer>

class QGuiLabel;
class ZuMediaTrack;

// The header of a MIDI track: the skinned "midichannel" panel bound to the
// track's channel on the gradient ground, outlined red while the channel
// is selected. A click selects the track.
class ZuMidiTrackChannelView : public ZuGradientFrame
{
    Q_OBJECT

public:
    ZuMidiTrackChannelView(ZuMidiTrackChannel* channel, QWidget* parent);

    ZuMidiTrackChannel* channel() const { return m_channel; }
    ZuGuiPanel* panel() const { return m_panel; }
    // The channel's track, through its player; null when gone.
    ZuMediaTrack* track() const;

public slots:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void nameClicked(QGuiLabel* label);
    void trackColorChanged();

private:
    QPointer<ZuMidiTrackChannel> m_channel;
    QPointer<ZuGuiPanel> m_panel;
};
