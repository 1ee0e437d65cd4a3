#pragma once

#include <QPointer>
#include <QWidget>

class ZuMediaProjectClient;

// The "MESSAGES" page of the full-tab layout. So far an empty page that keeps
// what it is given.
class CovaMessageTabView : public QWidget
{
    Q_OBJECT

public:
    // The client may be null and is not owned.
    CovaMessageTabView(QWidget* parent, ZuMediaProjectClient* client);

    ZuMediaProjectClient* client() const { return m_client; }

private:
    QPointer<ZuMediaProjectClient> m_client;
};
