#pragma once

class CovaFriendChatView;
class CovaFriendInfoView;
class CovaFriendProjectsView;
class CovaFriendTableItem;
class CovaMessageCenter;
class IZuSlideViewButton;
class QWidget;
class ZuMediaProjectClient;
class ZuSlideViews;

// The three sliding panels beside the friends list and the mailboxes:
// "Information", "Shared Projects" and "Messages".
struct CovaFriendSlidePanels
{
    ZuSlideViews* slideViews = nullptr;
    CovaFriendInfoView* infoView = nullptr;
    CovaFriendProjectsView* projectsView = nullptr;
    CovaFriendChatView* chatView = nullptr;
    // The "Messages" button.
    IZuSlideViewButton* messagesButton = nullptr;
};

// Builds the slide views as a child of the parent, the width given and
// 540 high, with the "Information" panel open; the titles pass through the
// translation of the mailbox pages when asked.
CovaFriendSlidePanels buildFriendSlidePanels(QWidget* parent, ZuMediaProjectClient* client,
                                             CovaMessageCenter* messageCenter, int width, bool translatedTitles);

// Hands the row to the three panels: the profile (as the row holds it) and
// the shared projects follow every row, null included; the chat ignores null.
void showFriendInPanels(const CovaFriendSlidePanels& panels, CovaFriendTableItem* item);
