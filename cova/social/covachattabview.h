#pragma once

#include <QPointer>
#include <QWidget>

class CovaChatHeaderView;
class CovaChatInfoView;
class CovaChatListView;
class ZuGuiMovie;
class ZuGuiPanel;
class ZuMediaProjectClient;

// The "CHAT" page of the full-tab layout: a "Rooms" / "Project" switch above
// the list of chats, and the chosen chat's header and entries beside it.
class CovaChatTabView : public QWidget
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    CovaChatTabView(QWidget* parent, ZuMediaProjectClient* client);

    ZuMediaProjectClient* client() const { return m_client; }
    // Children, for tests; the list, header and entries need a client.
    ZuGuiPanel* toolPanel() const { return m_toolPanel; }
    ZuGuiMovie* tabStrip() const { return m_tabStrip; }
    CovaChatListView* chatList() const { return m_chatList; }
    CovaChatHeaderView* chatHeader() const { return m_chatHeader; }
    CovaChatInfoView* chatInfo() const { return m_chatInfo; }

private:
    QPointer<ZuMediaProjectClient> m_client;
    ZuGuiPanel* m_toolPanel = nullptr;
    ZuGuiMovie* m_tabStrip = nullptr;
    CovaChatListView* m_chatList = nullptr;
    CovaChatHeaderView* m_chatHeader = nullptr;
    CovaChatInfoView* m_chatInfo = nullptr;
};
