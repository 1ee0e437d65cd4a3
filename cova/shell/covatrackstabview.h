#pragma once

#include "framework/zuobject.h"
#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QGuiImage;
class ZuGuiPanel;
class ZuGuiTableView;
class ZuMediaProject;
class ZuMediaProjectClient;
class ZuTableModel;

// The "TRACKS" page: the logged-in user's own audio and MIDI tracks of the
// open project, each with a switch (column 0) that takes it out of the
// cloud synchronisation or back in.
class CovaTracksTabView : public QWidget, public ZuObject, public IZuTableModelClient, public IZuItemDelegateClient
{
    Q_OBJECT

public:
    // The client is not owned.
    CovaTracksTabView(QWidget* parent, ZuMediaProjectClient* client);

    ZuGuiTableView* tableView() const { return m_tableView; }
    ZuTableModel* model() const { return m_model; }
    QWidget* area() const;
    ZuGuiPanel* panel() const { return m_panel; }
    ZuMediaProject* shownProject() const;

    // IZuTableModelClient: the sync type for its role.
    QVariant data(ZuTableItem* item, int role) override;
    // IZuItemDelegateClient: column 0 shows the switch image, no text.
    int paintDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    bool drawsText(int row, int column) override;

public slots:
    void projectChanged(ZuMediaProject* project);
    void mediaProjectChanged();
    void pressed(const QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitTable();

    QPixmap m_offlinePixmap;
    QPixmap m_onlinePixmap;
    QFont m_font;
    QPointer<ZuMediaProjectClient> m_client;
    ZuGuiTableView* m_tableView = nullptr;
    ZuTableModel* m_model = nullptr;
    QGuiImage* m_area = nullptr;
    ZuGuiPanel* m_panel = nullptr;
    QPointer<ZuMediaProject> m_shownProject;
};
