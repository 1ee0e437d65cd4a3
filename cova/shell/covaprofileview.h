#pragma once

#include "cova/shell/covametadata.h"

#include <QPointer>
#include <QWidget>

class CovaProfileUserStatsView;
class CovaProfileUserView;
class ZuMediaProjectClient;

// The "Profile" tab: the own profile editor on the left, the account
// information on the right.
class CovaProfileView : public QWidget, public CovaMetaData
{
    Q_OBJECT

public:
    CovaProfileView(QWidget* parent, ZuMediaProjectClient* client, int width, int height);

    ZuMediaProjectClient* client() const { return m_client; }
    CovaProfileUserView* userView() const { return m_userView; }
    CovaProfileUserStatsView* statsView() const { return m_statsView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ZuMediaProjectClient> m_client;
    CovaProfileUserView* m_userView = nullptr;
    CovaProfileUserStatsView* m_statsView = nullptr;
};
