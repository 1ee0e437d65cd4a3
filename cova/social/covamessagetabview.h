#pragma once

#include <QPointer>
#include <QWidget>

class CovaBuddyListView;
class CovaMessageView;
class ZuGuiMovie;
class ZuMediaProjectClient;

// The "MESSAGES" page of the full-tab layout: an "Inbox" / "Outbox" switch
// above the user's buddies, and the message log with its input beside them.
class CovaMessageTabView : public QWidget
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    CovaMessageTabView(QWidget* parent, ZuMediaProjectClient* client);

    ZuMediaProjectClient* client() const { return m_client; }
    // Children, for tests.
    ZuGuiMovie* tabStrip() const { return m_tabStrip; }
    CovaBuddyListView* buddyList() const { return m_buddyList; }
    CovaMessageView* messageView() const { return m_messageView; }

private:
    QPointer<ZuMediaProjectClient> m_client;
    ZuGuiMovie* m_tabStrip = nullptr;
    CovaBuddyListView* m_buddyList = nullptr;
    CovaMessageView* m_messageView = nullptr;
};
