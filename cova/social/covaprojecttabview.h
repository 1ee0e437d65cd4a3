#pragma once

#include "cova/social/covamessagedialogview.h"

#include <QPointer>
#include <QWidget>

class CovaFriendTableItem;
class CovaFriendsListView;
class CovaMessageCenter;
class CovaProjectHeaderView;
class CovaProjectListView;
class CovaProjectMembersView;
class CovaProjectProfileView;
class CovaProjectTreeView;
class IZuProjectInfo;
class QGuiOnOffButton;
class ZuMediaProject;
class ZuMediaProjectClient;

// The "Projects" tab. The browser layout shows the project browser and,
// beside it, the members of the selected project or, switched by "Invite
// Friend to Project", the friends who may be invited into the open project.
// The list layout shows the local or cloud project list with the selected
// project's header and profile.
class CovaProjectTabView : public QWidget
{
    Q_OBJECT

public:
    // The project information and the message centre may be null; the
    // layout flag is the main frame's.
    CovaProjectTabView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                       CovaMessageCenter* messageCenter, bool collaborationLayout);

    ZuMediaProjectClient* client() const { return m_client; }
    IZuProjectInfo* projectInfo() const { return m_projectInfo; }
    CovaMessageCenter* messageCenter() const { return m_messageCenter; }
    bool isCollaborationLayout() const { return m_collaborationLayout; }

    // Browser layout; null in the list layout.
    CovaProjectTreeView* projectTreeView() const { return m_projectTreeView; }
    CovaProjectMembersView* membersView() const { return m_membersView; }
    CovaFriendsListView* friendsList() const { return m_friendsList; }
    QGuiOnOffButton* inviteProjectButton() const { return m_inviteProjectButton; }
    QGuiOnOffButton* inviteFriendButton() const { return m_inviteFriendButton; }
    // The last invitation's dialog, or null.
    CovaMessageDialogView* invitationDialog() const { return m_invitationDialog; }

    // List layout; null in the browser layout.
    CovaProjectListView* projectListView() const { return m_projectList; }
    CovaProjectHeaderView* projectHeaderView() const { return m_projectHeader; }
    CovaProjectProfileView* projectProfileView() const { return m_projectProfile; }

public slots:
    // Switches between the members and the friends to invite.
    void inviteProjectButtonAction();
    // Opens the invitation of the selected friend into the open project.
    void inviteFriendToProjectButtonAction();
    void projectsChanged();
    void projectChanged(ZuMediaProject* project);
    void mediaProjectLoaded(ZuMediaProject* project);
    // The open project's members changed: the friends offered follow.
    void membersChanged();
    void friendItemSelected(CovaFriendTableItem* item);

private:
    void buildBrowserPage();
    void buildListPage();
    // Only the owner of the project invites; members are not offered.
    void updateInvitationState(ZuMediaProject* project);

    QPointer<ZuMediaProjectClient> m_client;
    IZuProjectInfo* m_projectInfo = nullptr;
    CovaFriendsListView* m_friendsList = nullptr;
    CovaProjectMembersView* m_membersView = nullptr;
    QPointer<CovaMessageDialogView> m_invitationDialog;
    CovaMessageCenter* m_messageCenter = nullptr;
    QGuiOnOffButton* m_inviteProjectButton = nullptr;
    QGuiOnOffButton* m_inviteFriendButton = nullptr;
    CovaProjectTreeView* m_projectTreeView = nullptr;
    CovaProjectListView* m_projectList = nullptr;
    CovaProjectHeaderView* m_projectHeader = nullptr;
    CovaProjectProfileView* m_projectProfile = nullptr;
    bool m_collaborationLayout = false;
};
