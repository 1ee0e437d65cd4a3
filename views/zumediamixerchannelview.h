#pragma once

#include "framework/zuobject.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class ZuAudioChannel;
class ZuGuiPanel;
class ZuMediaMixerView;

// One vertical strip of the mixer page: the skinned "audiomixerchannel"
// panel bound to an audio channel, and an "FX" button between its mute and
// pan controls that opens the menu of the channel's insert rack (so does a
// right click on the strip). Switching its "Select" on selects the channel
// alone through the mixer view it sits in.
class ZuMediaMixerChannelView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    // Where the "FX" button sits in the strip.
    static constexpr int kInsertsButtonX = 10;
    static constexpr int kInsertsButtonY = 40;

    // The mixer view is the first one among the parent and its ancestors.
    ZuMediaMixerChannelView(ZuAudioChannel* channel, QWidget* parent, ZuObject* owner);

    ZuAudioChannel* channel() const;
    ZuMediaMixerView* mixerView() const;
    // Null when the skin has no such panel.
    ZuGuiPanel* panel() const;
    QWidget* insertsButton() const;

public slots:
    void selectionChanged();
    void trackColorChanged();
    // Pops the rack's menu up at the global position (a new top-level menu
    // each time, deleted when it closes); null without a rack.
    QMenu* showInsertsMenu(const QPoint& position);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<QWidget> m_insertsButton;
    QPointer<ZuMediaMixerView> m_mixerView;
    QPointer<ZuAudioChannel> m_channel;
    QPointer<ZuGuiPanel> m_panel;
    bool m_busy = false;
};
