#pragma once

#include "framework/zuobject.h"
#include "media/zumediaproject.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class ZuAudioChannel;
class ZuMediaMixerChannelView;

// The mixer page of one media project: a row of channel strips, one per
// audio track at any depth in tree order, on a content widget that a
// horizontally scrolling area shows. The strips are rebuilt on every
// projectChanged of the project. GUI thread.
class ZuMediaMixerView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    static constexpr int kStripPitch = 51;
    static constexpr int kViewHeight = 317;
    static constexpr int kContentHeight = 297;
    static constexpr int kScrollAreaHeight = 307;
    static constexpr int kScrollMaximum = 10000;

    ZuMediaMixerView(ZuMediaProject* project, QWidget* parent, ZuObject* owner);

    // Null once the project is destroyed.
    ZuMediaProject* project() const { return m_project; }
    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // The strips of the last rebuild, left to right.
    QList<ZuMediaMixerChannelView*> strips() const;

    // Sets the channel's selection; selecting it deselects the channels of
    // every other audio track.
    void selectChannel(ZuAudioChannel* channel, bool selected);

public slots:
    void resizeEvent(QResizeEvent* event) override;
    void projectChanged();

private:
    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<ZuMediaProject> m_project;
    QList<QPointer<ZuMediaMixerChannelView>> m_strips;
};
