#pragma once

#include <QPointer>
#include <QWidget>

class CovaMessageCenter;
class ZuMediaProjectClient;

// The comment chat of one cloud project. For now it only knows which
// project it shows; the bubbles come with the message views.
class CovaProjectChatView : public QWidget
{
    Q_OBJECT

public:
    // Client and message centre may be null and are not owned.
    CovaProjectChatView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter, int width,
                        int height);

    void setProjectId(quint64 projectId) { m_projectId = projectId; }
    quint64 projectId() const { return m_projectId; }

private:
    QPointer<ZuMediaProjectClient> m_client;
    CovaMessageCenter* m_messageCenter = nullptr;
    quint64 m_projectId = 0;
};
