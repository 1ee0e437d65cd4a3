#pragma once

#include "controls/zugradientframe.h"

#include <QList>
#include <QPointer>

class TrackListScrollArea;
class ZuMediaRootWatch;
class ZuMediaTrack;

// The header column of the editor page: one header per track below the
// root, stacked from the top, folder rows at half height (at least 12),
// 3 pixels between rows. Every track takes its row, also one without a
// header, so each header stays beside its track's lane. Given its
// project's root, it follows the root the project holds (undo and redo
// replace it). GUI thread.
class ZuMediaTrackListView : public ZuGradientFrame
{
    Q_OBJECT

public:
    static constexpr int kHeaderWidth = 248;
    static constexpr int kRowGap = 3;
    static constexpr int kMinimumFolderHeight = 12;
    static constexpr double kStartRowHeight = 40.0;

    ZuMediaTrackListView(ZuMediaTrack* rootTrack, TrackListScrollArea* scrollArea, QWidget* parent);
    ~ZuMediaTrackListView() override;

    // Row height in pixels; re-places the rows.
    virtual void setYZoom(double zoom);
    // Scrolls the holding area to y.
    virtual void setYOffset(double y);
    // Deletes the headers and builds them again from the track tree.
    virtual void rebuild();
    // Places the headers of the tracks from y on.
    virtual void addTrackHeaders(const QList<ZuMediaTrack*>& tracks, int& y, bool& firstFolder,
                                 bool& insideFolder);

    // The header of each row, null for a track without one.
    QList<QWidget*> headers() const;
    // The root whose sub-tracks are shown; null once it is gone.
    ZuMediaTrack* rootTrack() const { return m_rootTrack; }
    double yZoom() const { return m_rowHeight; }
    // Row heights for a lane height: ordinary and folder rows.
    static int rowHeight(double zoom);
    static int folderRowHeight(double zoom);

public slots:
    void resizeEvent(QResizeEvent* event) override;
    virtual void trackChanged(ZuMediaTrack* track);
    virtual void projectChanged();

private slots:
    void followRoot(ZuMediaTrack* root);

private:
    void fitToRows(int stackedHeight);

    double m_rowHeight = kStartRowHeight;
    QList<QPointer<QWidget>> m_headers;
    QList<char> m_folderMarks;
    QPointer<ZuMediaTrack> m_rootTrack;
    QPointer<TrackListScrollArea> m_scrollArea;
    ZuMediaRootWatch* m_rootWatch = nullptr;
};
