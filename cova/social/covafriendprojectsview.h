#pragma once

#include "controls/zuguitableview.h"
#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QFont>
#include <QPointer>

class CovaFriendTableItem;
class ZuMediaProjectClient;
class ZuTableModel;

// The "Shared Projects" panel: the user's cloud projects in which the
// selected row's user is a member, by name, for display only.
class CovaFriendProjectsView : public ZuGuiTableView, public IZuTableModelClient, public IZuItemDelegateClient
{
    Q_OBJECT

public:
    CovaFriendProjectsView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);
    ~CovaFriendProjectsView() override;

    // Refills the list for another live row; the row shown already changes
    // nothing, null empties the list.
    void setFriend(CovaFriendTableItem* item);
    // Null once the row is gone.
    CovaFriendTableItem* currentFriend() const;
    ZuTableModel* model() const { return m_model; }

    // A 5-pixel text indent.
    int paintDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    QFont m_font;
    QPointer<ZuMediaProjectClient> m_client;
    // The rows belong to their list, which frees them on every rebuild.
    QPointer<CovaFriendTableItem> m_friend;
    ZuTableModel* m_model = nullptr;
};
