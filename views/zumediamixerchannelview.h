#pragma once

#include "framework/zuobject.h"

#include <QPointer>
#include <QWidget>

class ZuAudioChannel;
class ZuGuiPanel;
class ZuMediaMixerView;

// One vertical strip of the mixer page: the skinned "audiomixerchannel"
// panel bound to an audio channel. Switching its "Select" on selects the
// channel alone through the mixer view it sits in.
class ZuMediaMixerChannelView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    // The mixer view is the first one among the parent and its ancestors.
    ZuMediaMixerChannelView(ZuAudioChannel* channel, QWidget* parent, ZuObject* owner);

    ZuAudioChannel* channel() const;
    ZuMediaMixerView* mixerView() const;
    // Null when the skin has no such panel.
    ZuGuiPanel* panel() const;

public slots:
    void selectionChanged();
    void trackColorChanged();

private:
    QPointer<ZuMediaMixerView> m_mixerView;
    QPointer<ZuAudioChannel> m_channel;
    QPointer<ZuGuiPanel> m_panel;
    bool m_busy = false;
};
