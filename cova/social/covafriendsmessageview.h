#pragma once

#include <QPointer>
#include <QWidget>

class CovaFriendChatView;
class CovaFriendInfoView;
class CovaFriendProjectsView;
class CovaFriendTableItem;
class CovaMessageCenter;
class ZuMediaProjectClient;
class ZuSlideViews;

// Beside the inbox or the outbox: the other user of the selected message
// on three sliding panels, profile, shared projects and chat.
class CovaFriendsMessageView : public QWidget
{
    Q_OBJECT

public:
    CovaFriendsMessageView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter,
                           int width, int height);
    ~CovaFriendsMessageView() override;

    ZuSlideViews* slideViews() const { return m_slideViews; }
    CovaFriendInfoView* infoView() const { return m_infoView; }
    CovaFriendProjectsView* projectsView() const { return m_projectsView; }
    CovaFriendChatView* chatView() const { return m_chatView; }

public slots:
    // A null row empties the profile and the projects; the chat stays.
    void itemSelected(CovaFriendTableItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaProjectClient> m_client;
    ZuSlideViews* m_slideViews = nullptr;
    CovaFriendInfoView* m_infoView = nullptr;
    CovaFriendProjectsView* m_projectsView = nullptr;
    CovaFriendChatView* m_chatView = nullptr;
};
