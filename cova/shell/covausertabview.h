#pragma once

#include <QPointer>
#include <QWidget>

class CovaAccountView;
class CovaRegisterView;
class CovaUserHeaderView;
class CovaUserProfileView;
class ZuGuiMovie;
class ZuGuiPanel;
class ZuMediaProjectClient;

// The "USER" page of the full-tab layout: the account tool strip, the
// "Login" / "Register" switch with the account panel while logged out (the
// account view while logged in), and the user's header and profile.
class CovaUserTabView : public QWidget
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    CovaUserTabView(QWidget* parent, ZuMediaProjectClient* client);

    ZuGuiPanel* toolStrip() const { return m_toolStrip; }
    ZuGuiMovie* tabSwitch() const { return m_tabSwitch; }
    CovaRegisterView* registerView() const { return m_registerView; }
    CovaAccountView* accountView() const { return m_accountView; }
    CovaUserHeaderView* headerView() const { return m_headerView; }
    CovaUserProfileView* profileView() const { return m_profileView; }

public slots:
    void loginChanged();
    void hide();

private:
    QPointer<ZuMediaProjectClient> m_client;
    CovaRegisterView* m_registerView = nullptr;
    CovaAccountView* m_accountView = nullptr;
    CovaUserHeaderView* m_headerView = nullptr;
    CovaUserProfileView* m_profileView = nullptr;
    ZuGuiPanel* m_toolStrip = nullptr;
    ZuGuiMovie* m_tabSwitch = nullptr;
};
