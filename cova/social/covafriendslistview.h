#pragma once

#include "controls/zuguitableview.h"
#include "cova/social/covabuddytableitem.h"
#include "cova/social/icovamessagecenterlistener.h"
#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QColor>
#include <QItemSelection>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPointer>

class CovaFriendTableItem;
class CovaMessageCenter;
class ZuGuiHeaderView;
class ZuMediaProjectBuddy;
class ZuMediaProjectClient;
class ZuTableModel;

// The one-column list of cloud users of the friends page and of the
// project tab's friends to invite: the client's buddies or its last search
// results, rebuilt whole on every change. Rows show the name, an online dot
// and four profile texts (or, compact, the name only) and a mark for an
// unread chat line.
class CovaFriendsListView : public ZuGuiTableView,
                            public IZuTableModelClient,
                            public IZuItemDelegateClient,
                            public ICovaMessageCenterListener
{
    Q_OBJECT

public:
    enum ListMode { kEmptyList = 0, kBuddiesList = 1, kSearchList = 2 };

    // Without a client the list has no model and does nothing; the centre
    // and the header may be null. The header becomes the list's own.
    CovaFriendsListView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter,
                        ZuGuiHeaderView* header);
    ~CovaFriendsListView() override;

    // What the builder sets.
    void setListMode(int mode);
    int listMode() const { return m_mode; }
    // Users left out, matched by id and name together.
    void setExcludedBuddies(const QList<ZuMediaProjectBuddy*>& buddies);
    // Friendship codes whose rows are not added, in every mode; no rebuild.
    void setHiddenStates(const QList<CovaBuddyType>& states);
    void setLineColor(const QColor& color);
    void setColumnColor(int column, const QColor& color);
    void setColumnTitle(int column, const QString& title);
    // The default height of rows made from now on.
    void setRowHeight(int height);
    void setCompactRows(bool compact);

    // The model's selected row, selected again in the view; null for none.
    CovaFriendTableItem* selectedItem();
    // The rows in order.
    QList<CovaFriendTableItem*> friendItems() const;
    ZuTableModel* model() const { return m_model; }
    // The vertical scroll bar's width while it shows, else 0.
    int scrollBarWidth() const { return m_scrollBarWidth; }
    const QPixmap& newMessageImage() const { return m_newMessageImage; }

    // Announces the selected row (null for none); the friends tab calls it
    // without an event when its page comes to the front.
    void showEvent(QShowEvent* event) override;

    QVariant data(ZuTableItem* item, int role) override;
    bool paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    // Marks the rows of the sender of a chat line but the selected one.
    void messageReceived(ZuNetMessage* message) override;
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void itemSelected(CovaFriendTableItem* item);

public slots:
    void updateList();
    void loginChanged();
    void onlineStateChanged(QString buddyName);

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<ZuMediaProjectBuddy*> sourceList();
    // After a rebuild: the user's row chosen again, or none, and announced.
    void restoreChoice(qint64 userId);
    CovaFriendTableItem* makeRow(ZuMediaProjectBuddy* buddy);
    void paintFullRow(QPainter* painter, const QRect& cell, CovaFriendTableItem* row);

    QList<CovaBuddyType> m_hiddenStates;
    QPixmap m_newMessageImage;
    QColor m_lineColor{200, 200, 200};
    int m_mode = kBuddiesList;
    // Id and name of each excluded user: the records are the client's.
    QList<QPair<quint64, QString>> m_excludedBuddies;
    QPointer<ZuMediaProjectClient> m_client;
    ZuTableModel* m_model = nullptr;
    QPointer<CovaMessageCenter> m_messageCenter;
    int m_rowHeight = 60;
    int m_scrollBarWidth = 0;
    bool m_updating = false;
    bool m_compactRows = false;
};
