#pragma once

#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QFont>
#include <QItemSelection>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QGuiValue;
class ZuGuiTableView;
class ZuMediaProjectBuddy;
class ZuMediaProjectClient;
class ZuTableModel;

// A list of cloud users with presence and friendship icons. The client's
// value "Buddies" picks the list (search results, own buddies, members of
// the open project); its values also search, send a friendship invitation
// to the selected user and invite the selected buddy into the open project.
class CovaBuddyListView : public QWidget, public IZuTableModelClient, public IZuItemDelegateClient
{
    Q_OBJECT

public:
    enum Mode { kSearchResults = 0, kOwnBuddies = 1, kProjectMembers = 2 };

    // The client is required.
    CovaBuddyListView(QWidget* parent, ZuMediaProjectClient* client);

    int mode() const { return m_mode; }
    ZuGuiTableView* tableView() const { return m_tableView; }
    ZuTableModel* model() const { return m_model; }
    // The vertical scroll bar's width while it shows, else 0.
    int scrollBarMargin() const { return m_rightMargin; }
    // The buddy record of the selected row; null without one.
    ZuMediaProjectBuddy* selectedBuddy();

    QVariant data(ZuTableItem* item, int role) override;
    int paintDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void buddySelected(ZuMediaProjectBuddy* buddy);

public slots:
    void updateList();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void valueChanged(QGuiValue* value);
    void onlineStateChanged(QString buddyName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZuMediaProjectBuddy* buddyAtRow(int row);
    QList<ZuMediaProjectBuddy*> listOfMode();
    void updateValueStates();
    void updateBuddyState();
    void inviteBuddy();
    void inviteToProject();
    QGuiValue* clientValue(int id) const;

    QString m_selectedName;
    QFont m_font;
    QPixmap m_buddyImage;
    QPixmap m_offlineImage;
    QPixmap m_onlineImage;
    QPixmap m_inviteImage;
    ZuGuiTableView* m_tableView = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
    ZuTableModel* m_model = nullptr;
    int m_mode = kSearchResults;
    int m_rightMargin = 0;
    bool m_updating = false;
    bool m_stateUpdating = false;
};
