#pragma once

#include "views/izuitemdelegateclient.h"
#include "views/izutreemodelclient.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTreeView>

class QHeaderView;
class ZuItemDelegate;
class ZuMediaProject;
class ZuMediaProjectProperties;
class ZuMediaProjectTreeItem;
class ZuMediaTrack;
class ZuTreeModel;

// The tree of the user's local and cloud projects: one row per project and,
// below the open project's row, one row per audio, MIDI and instrument
// track. It is the client of its own tree model and item painter; it draws
// the rows' colour bars, project and state images and its own branch
// images, and turns the clicks on those into expansion and track marks.
class ZuMediaProjectTreeView : public QTreeView, public IZuTreeModelClient, public IZuItemDelegateClient
{
    Q_OBJECT

public:
    // With a header, that header becomes the tree's (sections fixed and
    // sized to the columns' hints).
    ZuMediaProjectTreeView(QWidget* parent, QHeaderView* header);
    // Releases the shown project.
    ~ZuMediaProjectTreeView() override;

    // Images, each loaded from a path through the pixmap cache.
    void setBranchPixmaps(const QString& closedPath, const QString& openPath);
    void setMessagePixmap(const QString& path);
    void setLocalPixmap(const QString& path);
    void setCloudPixmap(const QString& path);
    void setCloudUpPixmap(const QString& path);
    void setCloudDownPixmap(const QString& path);
    void setCheckBoxPixmap(const QString& path);

    // Colours and sizes; row heights apply to rows made afterwards.
    void setTextColor(const QColor& color) { m_textColor = color; }
    void setLineColor(const QColor& color) { m_lineColor = color; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    void setSelectionColor(const QColor& color);
    void setScrollBarStyleSheet(const QString& styleSheet);
    void setProjectRowHeight(int height) { m_projectRowHeight = height; }
    void setTrackRowHeight(int height) { m_trackRowHeight = height; }
    // While busy, local and cloud changes leave the dirty marks alone.
    void setBusy(bool busy) { m_busy = busy; }

    // Project rows, found by name and cloud project id.
    ZuMediaProjectTreeItem* addProjectItem(ZuMediaProjectProperties* record, bool local);
    // Takes the row out as a row removal and releases it.
    void removeProjectItem(ZuMediaProjectProperties* record);
    ZuMediaProjectTreeItem* findProjectItem(const QString& name, qint64 id) const;
    QList<ZuMediaProjectTreeItem*> projectItems() const;
    QList<ZuMediaProjectTreeItem*> cloudProjectItems() const;
    QList<ZuMediaProjectTreeItem*> localProjectItems() const;
    ZuMediaProjectTreeItem* selectedProjectItem() const;
    // Selects the whole row; the current index stays.
    void selectProjectItem(const QString& name, qint64 id);
    void setProjectRowVisible(int row, bool visible);
    int columnSortState(int column) const;

    // The shown project: its row is active and lists its tracks.
    void setMediaProject(ZuMediaProject* project);
    ZuMediaProject* mediaProject() const { return m_project; }
    // Forgets the shown project; project rows stay, without tracks.
    void clear();
    // Empties the model; the shown project stays.
    void resetModel();
    void clearDirtyMarks();
    void setCloudProjectDirty(quint64 projectId, bool dirty);

    // IZuTreeModelClient
    QVariant data(ZuTreeModelItem* item, int role, int column) override;
    bool displayText(ZuTreeModelItem* item, int column, QString& text) override;
    void sort(int column, int order) override;

    // IZuItemDelegateClient
    int paintDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    bool drawsText(int row, int column) override;
    int rightMargin(const QModelIndex& index) override;

    // Draws the branch image of a row with children; false when the view
    // has no branch images or the index is not in column 0.
    bool drawBranchImage(QPainter* painter, const QRect& rect, const QModelIndex& index) const;

signals:
    void projectItemSelected(ZuMediaProjectTreeItem* item);

public slots:
    void projectChanged();
    void localProjectChanged();
    void itemClicked(const QModelIndex& index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    // The row behind an index of the view's own model, or null.
    ZuMediaProjectTreeItem* itemAt(const QModelIndex& index) const;
    ZuMediaProjectTreeItem* projectRowOf(ZuMediaProject* project) const;
    ZuMediaProjectTreeItem* activeItem() const;
    // Audio, then MIDI, then instrument tracks of the shown project.
    QList<ZuMediaTrack*> trackList() const;
    void rebuildTrackItems();
    bool updateTrackItems(ZuMediaProject* project);
    void fillTrackItem(ZuMediaProjectTreeItem* item, ZuMediaTrack* track) const;
    // Drops the shown project's connections and its reference.
    void releaseProject();
    bool clickBranchImage(const QPoint& pos);
    bool clickCheckBox(const QPoint& pos);
    // Announces the selected project row when it names another project than
    // the last one announced (a click announces every time).
    void announceSelectedProject();

    QPixmap m_branchClosedPixmap;
    QPixmap m_branchOpenPixmap;
    QPixmap m_messagePixmap;
    QPixmap m_localPixmap;
    QPixmap m_cloudPixmap;
    QPixmap m_cloudUpPixmap;
    QPixmap m_cloudDownPixmap;
    QPixmap m_checkBoxPixmap;
    QColor m_backgroundColor;
    QColor m_lineColor;
    QColor m_textColor;
    ZuTreeModel* m_model = nullptr;
    QPointer<ZuMediaProject> m_project;
    ZuItemDelegate* m_delegate = nullptr;
    int m_projectRowHeight = 50;
    int m_trackRowHeight = 30;
    bool m_busy = false;
    // The project last announced by projectItemSelected, by id and name.
    bool m_announced = false;
    qint64 m_announcedId = 0;
    QString m_announcedName;
};
