#pragma once

#include <QPointer>
#include <QWidget>

class CovaMessageCenter;
class CovaProjectTreeView;
class IZuProjectInfo;
class ZuMediaProjectClient;

// The "Projects" tab. With the browser layout it shows the project browser;
// its other views are still to come.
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
    // The project browser, or null in the list layout.
    CovaProjectTreeView* projectTreeView() const { return m_projectTreeView; }

private:
    void buildBrowserPage();

    QPointer<ZuMediaProjectClient> m_client;
    IZuProjectInfo* m_projectInfo = nullptr;
    CovaMessageCenter* m_messageCenter = nullptr;
    CovaProjectTreeView* m_projectTreeView = nullptr;
    bool m_collaborationLayout = false;
};
