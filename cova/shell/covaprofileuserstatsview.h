#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class ZuMediaProjectClient;

// The right half of the "Profile" page: the logged-in user's account as
// the service reports it, refreshed each time the page shows.
class CovaProfileUserStatsView : public QWidget
{
    Q_OBJECT

public:
    CovaProfileUserStatsView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);

    QLabel* userNameLabel() const { return m_userName; }
    QLabel* downloadLabel() const { return m_download; }
    QLabel* webspaceLabel() const { return m_webspace; }
    QLabel* memberSinceLabel() const { return m_memberSince; }
    QLabel* accountTypeLabel() const { return m_accountType; }
    QLabel* expirationLabel() const { return m_expiration; }

    // The form of the dates shown.
    static const QString kDateFormat;

public slots:
    // The labels change only when the page shows.
    void loginChanged();
    void localProjectsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const QString m_captionStyle;
    QLabel* m_userName = nullptr;
    QLabel* m_download = nullptr;
    QLabel* m_webspace = nullptr;
    QLabel* m_memberSince = nullptr;
    QLabel* m_accountType = nullptr;
    QLabel* m_expiration = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
};
