#pragma once

#include "cova/social/icovamessagecenterlistener.h"
#include "views/izuitemdelegateclient.h"
#include "views/izuslideviewbuttonlistener.h"
#include "views/izutablemodelclient.h"

#include <QItemSelection>
#include <QPointer>
#include <QWidget>

class CovaMessageCenter;
class CovaMessageDialogView;
class CovaProjectChatView;
class CovaProjectTreeView;
class IZuSlideViewButton;
class QGuiImage;
class QGuiOnOffButton;
class QGuiValue;
class ZuGuiTableView;
class ZuMediaProject;
class ZuMediaProjectClient;
class ZuMediaProjectTreeItem;
class ZuSlideViews;
class ZuTableItem;
class ZuTableModel;

// The right-hand column of the projects page: the members of the project
// selected in the browser and its comment chat, in two sliding panels, and
// the owner's button that removes the selected member from the open project.
class CovaProjectMembersView : public QWidget,
                               public IZuTableModelClient,
                               public IZuItemDelegateClient,
                               public ICovaMessageCenterListener,
                               public IZuSlideViewButtonListener
{
    Q_OBJECT

public:
    // Without a client or a message centre the view stays an empty widget.
    CovaProjectMembersView(QWidget* parent, CovaProjectTreeView* projectBrowser, ZuMediaProjectClient* client,
                           CovaMessageCenter* messageCenter, int width, int height);
    ~CovaProjectMembersView() override;

    ZuTableModel* model() const { return m_model; }
    ZuGuiTableView* tableView() const { return m_tableView; }
    ZuSlideViews* slideViews() const { return m_slideViews; }
    CovaProjectChatView* chatView() const { return m_chatView; }
    QGuiOnOffButton* removeButton() const { return m_removeButton; }
    IZuSlideViewButton* commentsButton() const { return m_commentsButton; }
    QGuiImage* marker() const { return m_marker; }
    CovaMessageDialogView* removalDialog() const;
    // The cloud id of the project whose members are shown; 0 for none.
    qint64 projectId() const { return m_projectId; }

    QVariant data(ZuTableItem* item, int role) override;
    int paintDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    void messageReceived(ZuNetMessage* message) override;
    void slideButtonChanged(bool on) override;

public slots:
    void projectSelected(ZuMediaProjectTreeItem* treeItem);
    void valueChanged(QGuiValue* value);
    void mediaProjectLoaded(ZuMediaProject* mediaProject);
    void projectChanged(ZuMediaProject* mediaProject);
    void onlineStateChanged(QString string);
    void removeBuddyFromProjectAction();
    void updateList();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void loginChanged();

private:
    void updateRemoveButton();
    void showRemoveDialog(ZuTableItem* item, ZuMediaProject* project);

    QPointer<ZuMediaProjectClient> m_client;
    ZuTableModel* m_model = nullptr;
    ZuGuiTableView* m_tableView = nullptr;
    CovaMessageCenter* m_messageCenter = nullptr;
    QPointer<CovaProjectTreeView> m_projectBrowser;
    QPointer<CovaMessageDialogView> m_removalDialog;
    QGuiOnOffButton* m_removeButton = nullptr;
    ZuSlideViews* m_slideViews = nullptr;
    CovaProjectChatView* m_chatView = nullptr;
    IZuSlideViewButton* m_commentsButton = nullptr;
    QGuiImage* m_marker = nullptr;
    // The shown project by id: browser rows are rebuilt at log-in and log-out.
    qint64 m_projectId = 0;
    bool m_updating = false;
};
