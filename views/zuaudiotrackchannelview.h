#pragma once

#include "audio/zuaudiotrackchannel.h"
#include "controls/zugradientframe.h"
#include "controls/zuguipanel.h"

#include <QPointer>

class QGuiLabel;
class ZuMediaTrack;

// The header of an audio track: the skinned "audiochannel" panel bound to
// the track's channel, on a ground that shows the channel's selection.
// A click selects the track; media files dropped on it are imported into
// the track at the project start.
class ZuAudioTrackChannelView : public ZuGradientFrame
{
    Q_OBJECT

public:
    ZuAudioTrackChannelView(ZuAudioTrackChannel* channel, QWidget* parent);

    ZuAudioTrackChannel* channel() const { return m_channel; }
    ZuGuiPanel* panel() const { return m_panel; }
    // The channel's track, through its player; null when gone.
    ZuMediaTrack* track() const;

public slots:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void nameClicked(QGuiLabel* label);
    void trackColorChanged();

private:
    bool isTrackChannel() const;

    QPointer<ZuAudioTrackChannel> m_channel;
    QPointer<ZuGuiPanel> m_panel;
};
