#pragma once

#include "framework/zuobject.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QGuiValue;
class QScrollArea;
class QSplitter;
class TrackListScrollArea;
class ZuMediaEditToolbar;
class ZuMediaProject;
class ZuMediaTrackListView;
class ZuMediaWorkspace;
class ZuTimelineCursor;
class ZuTimelineView;

// The editor page of one media project: the edit toolbar and the time
// ruler in a band along the top, below them a splitter with the track
// headers on the left and the clip canvas on the right. It keeps zoom and
// scroll in step between the ruler, the headers, the canvas and the
// project, and remembers the splitter in the settings. GUI thread.
class ZuMediaProjectView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    static constexpr int kBandHeight = 40;
    static constexpr int kMinimumPane = 80;
    static constexpr int kHeaderPaneWidth = 248;
    static const char* const kSplitterKey;
    static const char* const kSeqSplitterKey;
    static const char* const kSeqGeometryKey;

    // The project must not be null.
    ZuMediaProjectView(ZuMediaProject* project, QWidget* parent, ZuObject* owner);
    // Writes the splitter's state to the settings.
    ~ZuMediaProjectView() override;

    // Null once the project is destroyed.
    ZuMediaProject* project() const { return m_project; }

    // The ruler's tick, marker and background colours; its cycle colour stays.
    void setTimelineColors(const QColor& tick, const QColor& marker, const QColor& background);

    // Places the ruler and the play cursor over the canvas pane.
    void layoutTimeline();
    // Gives the toolbar the width of the header pane.
    void layoutToolbar();

    QSplitter* splitter() const { return m_splitter; }
    ZuMediaTrackListView* trackList() const { return m_trackList; }
    ZuMediaWorkspace* workspace() const { return m_workspace; }
    ZuTimelineView* timeline() const { return m_timeline; }
    ZuTimelineCursor* cursor() const { return m_cursor; }
    ZuMediaEditToolbar* toolbar() const { return m_toolbar; }
    TrackListScrollArea* trackListArea() const { return m_trackListArea; }
    QScrollArea* workspaceArea() const { return m_workspaceArea; }

public slots:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void splitterMoved(int pos, int index);
    void valueChanged(QGuiValue* value);
    void yOffsetChanged(double yOffset);

private:
    // The header pane's width, at least kMinimumPane.
    int headerPaneWidth() const;

    QPointer<ZuMediaProject> m_project;
    QSplitter* m_splitter = nullptr;
    ZuMediaTrackListView* m_trackList = nullptr;
    ZuMediaWorkspace* m_workspace = nullptr;
    ZuTimelineView* m_timeline = nullptr;
    ZuTimelineCursor* m_cursor = nullptr;
    ZuMediaEditToolbar* m_toolbar = nullptr;
    TrackListScrollArea* m_trackListArea = nullptr;
    QScrollArea* m_workspaceArea = nullptr;
};
