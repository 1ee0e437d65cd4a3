#pragma once

#include "controls/zuguitableview.h"
#include "cova/social/icovamessagecenterlistener.h"
#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QColor>
#include <QItemSelection>
#include <QList>
#include <QPointer>

class CovaFriendTableItem;
class CovaMessageCenter;
class QHeaderView;
class ZuMediaProjectClient;
class ZuTableModel;

// The inbox or the outbox of the friends tab: one row per friendship or
// project notice the user received or sent, oldest first, named after the
// other user; chat lines and online records are left out.
class CovaFriendsMessageListView : public ZuGuiTableView,
                                   public IZuTableModelClient,
                                   public IZuItemDelegateClient,
                                   public ICovaMessageCenterListener
{
    Q_OBJECT

public:
    // Without a client or a centre the list has no model and does nothing.
    // The header, when given, becomes the list's own.
    CovaFriendsMessageListView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter,
                               bool inbox, QHeaderView* header);
    ~CovaFriendsMessageListView() override;

    // The messages the list shows, oldest first; the client's records.
    QList<ZuNetMessage*> messages() const;
    bool isInbox() const { return m_inbox; }

    // Rows by position; null where there is none.
    CovaFriendTableItem* firstItem() const;
    CovaFriendTableItem* nextItem() const;
    // The model's selected row, selected again in the view; null for none.
    CovaFriendTableItem* selectedItem();
    // The model's selected row while the view shows it selected; else null.
    CovaFriendTableItem* shownSelectedItem() const;
    // Announces the selected row (null for none).
    void emitSelectedItem();
    // Selects the first row of that user id and name and announces it,
    // unless it is the selected row already.
    void selectItem(qint64 id, const QString& text);

    void setLineColor(const QColor& color);
    void setColumnColor(int column, const QColor& color);
    ZuTableModel* model() const { return m_model; }
    // The vertical scroll bar's width while it shows, else 0.
    int scrollBarWidth() const { return m_scrollBarWidth; }

    QVariant data(ZuTableItem* item, int role) override;
    bool paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    void messageReceived(ZuNetMessage* message) override;
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void itemSelected(CovaFriendTableItem* item);

public slots:
    void updateList();
    void messageWasSent();
    void messageSent();
    void loginChanged();

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What tells a row's message from the others.
    struct MessageRowKey
    {
        qint64 userId = 0;
        quint64 messageId = 0;
        int type = 0;
        quint64 date = 0;
        QString text;

        static MessageRowKey of(const CovaFriendTableItem& row);
        bool matches(const CovaFriendTableItem& row) const;
    };

    CovaFriendTableItem* rowItem(int row) const;
    // After a rebuild: the row of the chosen message chosen again, or none,
    // and announced.
    void restoreChoice(const MessageRowKey& chosen);

    QColor m_lineColor;
    QPointer<ZuMediaProjectClient> m_client;
    ZuTableModel* m_model = nullptr;
    QPointer<CovaMessageCenter> m_messageCenter;
    int m_rowHeight = 60;
    int m_scrollBarWidth = 0;
    bool m_updating = false;
    bool m_inbox = false;
};
