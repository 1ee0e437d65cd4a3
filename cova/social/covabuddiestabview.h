#pragma once

#include <QPointer>
#include <QWidget>

class CovaBaseProcess;
class ZuMediaProjectClient;

// The "BUDDIES" page of the full-tab layout. So far an empty page that keeps
// what it is given.
class CovaBuddiesTabView : public QWidget
{
    Q_OBJECT

public:
    // The client and the process object may be null and are not owned.
    CovaBuddiesTabView(QWidget* parent, ZuMediaProjectClient* client, CovaBaseProcess* process);

    ZuMediaProjectClient* client() const { return m_client; }
    CovaBaseProcess* process() const { return m_process; }

private:
    QPointer<ZuMediaProjectClient> m_client;
    CovaBaseProcess* m_process = nullptr;
};
