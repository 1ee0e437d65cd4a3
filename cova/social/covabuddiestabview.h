#pragma once

#include <QPointer>
#include <QWidget>

class CovaBaseProcess;
class CovaBuddyListView;
class CovaUserHeaderView;
class CovaUserProfileView;
class QGuiTabMovie;
class QGuiValue;
class ZuGuiPanel;
class ZuMediaProject;
class ZuMediaProjectClient;

// The "BUDDIES" page of the full-tab layout: a tool strip of the client's
// buddy values, a three-way switch between search results, own buddies and
// project members, the buddy list, and the chosen user's header and profile.
class CovaBuddiesTabView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kProjectMembersTab = 2;

    // The client may be null and is not owned; the process object is not
    // used.
    CovaBuddiesTabView(QWidget* parent, ZuMediaProjectClient* client, CovaBaseProcess* process);

    ZuMediaProjectClient* client() const { return m_client; }
    // Children, for tests.
    ZuGuiPanel* toolPanel() const { return m_toolPanel; }
    QGuiTabMovie* tabStrip() const { return m_tabStrip; }
    CovaBuddyListView* buddyList() const { return m_buddyList; }
    CovaUserHeaderView* userHeader() const { return m_userHeader; }
    CovaUserProfileView* userProfile() const { return m_userProfile; }

public slots:
    // Opens the project members tab; the project is not used.
    void projectChanged(ZuMediaProject* project);
    void valueChanged(QGuiValue* value);

private:
    ZuGuiPanel* m_toolPanel = nullptr;
    CovaBuddyListView* m_buddyList = nullptr;
    CovaUserHeaderView* m_userHeader = nullptr;
    CovaUserProfileView* m_userProfile = nullptr;
    QGuiTabMovie* m_tabStrip = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
};
