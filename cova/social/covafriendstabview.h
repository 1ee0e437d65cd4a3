#pragma once

#include "cova/social/covafriendsearchview.h"
#include "cova/social/covafriendtableitem.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/icovamessagecenterlistener.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CovaFriendsListView;
class CovaFriendsMessageListView;
class CovaFriendsMessageView;
class CovaFriendsView;
class QGuiImage;
class QGuiOnOffButton;
class QGuiValue;
class ZuMediaProjectClient;
class ZuValueBaseContainer;

// The "Friends" page of the main window: the friends (or found users)
// page, the inbox and the outbox on one surface, switched by four page
// buttons, with four action buttons below that act on the chosen row
// through the client and counters of the two boxes on their buttons.
class CovaFriendsTabView : public QWidget, public ICovaMessageCenterListener
{
    Q_OBJECT

public:
    // Values of the view's container; each shows or hides the friends
    // list's rows of one friendship state.
    static constexpr int kSearchFriendValue = 0;
    static constexpr int kFriendValue = 1;
    static constexpr int kFriendInviteValue = 2;
    static constexpr int kFriendConfirmValue = 3;

    // Neither is owned. Without a message centre the view stays empty.
    CovaFriendsTabView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter);
    ~CovaFriendsTabView() override;

    ZuMediaProjectClient* client() const { return m_client; }
    CovaMessageCenter* messageCenter() const { return m_messageCenter; }
    // Null while the view is empty.
    QGuiValue* value(int id) const;

    // Child widgets, for tests; null while the view is empty.
    QWidget* friendsPage() const { return m_friendsPage; }
    QWidget* inboxPage() const { return m_inboxPage; }
    QWidget* outboxPage() const { return m_outboxPage; }
    CovaFriendsListView* friendsList() const { return m_friendsList; }
    CovaFriendsMessageListView* inboxList() const { return m_inboxList; }
    CovaFriendsMessageListView* outboxList() const { return m_outboxList; }
    CovaFriendsView* friendsView() const { return m_friendsView; }
    CovaFriendsMessageView* inboxView() const { return m_inboxView; }
    CovaFriendsMessageView* outboxView() const { return m_outboxView; }
    QGuiOnOffButton* findUserButton() const { return m_findUserButton; }
    QGuiOnOffButton* profilesButton() const { return m_profilesButton; }
    QGuiOnOffButton* inboxButton() const { return m_inboxButton; }
    QGuiOnOffButton* outboxButton() const { return m_outboxButton; }
    QGuiOnOffButton* inviteButton() const { return m_inviteButton; }
    QGuiOnOffButton* deleteButton() const;
    QGuiOnOffButton* unfriendButton() const { return m_unfriendButton; }
    QGuiOnOffButton* acceptButton() const { return m_acceptButton; }
    QGuiImage* inboxBadge() const { return m_inboxBadge; }
    QGuiImage* outboxBadge() const { return m_outboxBadge; }
    CovaFriendSearchView* searchView() const { return m_searchView; }
    CovaMessageDialogView* messageDialog() const { return m_messageDialog; }
    // Null once its list was rebuilt.
    CovaFriendTableItem* currentItem() const { return m_currentItem; }

    // Recounts the badges; the message is not read.
    void messageReceived(ZuNetMessage* message) override;

public slots:
    void valueChanged(QGuiValue* value);

    // Page buttons.
    void findUserAction();
    void profilesAction();
    void inboxAction();
    void outboxAction();

    // Action buttons.
    void inviteFriendAction();
    void deleteMessageAction();
    void unfriendFriendAction();
    void acceptFriendAction();
    void acceptFriendshipDone();

    // The row the action buttons act on (null for none): the tab's own
    // steps call it directly, the lists through listItemSelected.
    void itemSelected(CovaFriendTableItem* item);

    void showSearchFriendView(bool show);
    void searchWillPressed();
    void searchPressed();
    void searchCancelled();

    void loginChanged();

private:
    void buildFriendsPage();
    void buildInboxPage();
    void buildOutboxPage();
    void buildMessagePage(bool inbox, QWidget** page, CovaFriendsMessageListView** list,
                          CovaFriendsMessageView** view);
    // The inbox or outbox page in front, with its button on.
    void showMessagePage(QGuiOnOffButton* button, QWidget* page);
    // A page of the tab: 995 x 540 at (0, 30).
    QWidget* makePage();
    QGuiOnOffButton* makePageButton(const QString& text, int x, void (CovaFriendsTabView::*slot)());
    QGuiOnOffButton* makeActionButton(const QString& text, int x, int y, void (CovaFriendsTabView::*slot)());
    QGuiImage* makeBadge(QGuiOnOffButton* button);
    // Opens a message dialog of the type to the user, centred on the friends list.
    void openMessageDialog(const QString& title, int type, quint64 receiverId, quint64 projectId);
    void filterFriendRows();
    void updateBadges();
    void selectPageButton(QGuiOnOffButton* button);
    static void setGroupVisible(const QList<QWidget*>& group, bool visible);
    // The list of the page in front: its rows are the ones the buttons act on.
    QObject* frontList() const;
    // A list announced its chosen row: heeded only from the page in front.
    void listItemSelected(QObject* list, CovaFriendTableItem* item);
    void setAnswerButtonsOff();

    QList<QWidget*> m_inviteGroup;
    QList<QWidget*> m_deleteGroup;
    QList<QWidget*> m_answerGroup;
    QList<QWidget*> m_pageButtonGroup;
    std::unique_ptr<ZuValueBaseContainer> m_values;
    QPointer<ZuMediaProjectClient> m_client;
    QPointer<CovaFriendSearchView> m_searchView;
    QPointer<CovaMessageDialogView> m_messageDialog;
    QWidget* m_friendsPage = nullptr;
    QWidget* m_inboxPage = nullptr;
    QWidget* m_outboxPage = nullptr;
    QGuiOnOffButton* m_unfriendButton = nullptr;
    QGuiOnOffButton* m_inviteButton = nullptr;
    QGuiOnOffButton* m_acceptButton = nullptr;
    QGuiOnOffButton* m_findUserButton = nullptr;
    QGuiOnOffButton* m_profilesButton = nullptr;
    QGuiOnOffButton* m_inboxButton = nullptr;
    QGuiOnOffButton* m_outboxButton = nullptr;
    CovaFriendsListView* m_friendsList = nullptr;
    CovaFriendsView* m_friendsView = nullptr;
    QPointer<CovaMessageCenter> m_messageCenter;
    CovaFriendsMessageListView* m_inboxList = nullptr;
    CovaFriendsMessageListView* m_outboxList = nullptr;
    CovaFriendsMessageView* m_inboxView = nullptr;
    CovaFriendsMessageView* m_outboxView = nullptr;
    QGuiImage* m_inboxBadge = nullptr;
    QGuiImage* m_outboxBadge = nullptr;
    // The rows belong to their list, which frees them on every rebuild.
    QPointer<CovaFriendTableItem> m_currentItem;
    bool m_busy = false;
};
