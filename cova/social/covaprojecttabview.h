#pragma once

#include <QPointer>
#include <QWidget>

class CovaMessageCenter;
class IZuProjectInfo;
class ZuMediaProjectClient;

// The "Projects" tab. So far an empty page that keeps what it is given.
class CovaProjectTabView : public QWidget
{
    Q_OBJECT

public:
    // The project information and the message centre may be null; the
    // layout flag is the main frame's.
    CovaProjectTabView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                       CovaMessageCenter* messageCenter, bool collaborationLayout);

    ZuMediaProjectClient* client() const { return m_client; }
    IZuProjectInfo* projectInfo() const { return m_projectInfo; }
    CovaMessageCenter* messageCenter() const { return m_messageCenter; }
    bool isCollaborationLayout() const { return m_collaborationLayout; }

private:
    QPointer<ZuMediaProjectClient> m_client;
    IZuProjectInfo* m_projectInfo = nullptr;
    CovaMessageCenter* m_messageCenter = nullptr;
    bool m_collaborationLayout = false;
};
