#pragma once

#include "plugins/zugenericplugview.h"

#include <QList>
#include <QPointer>
#include <QString>

class CovaBaseProcess;
class CovaLoginView;
class QGuiOnOffButton;
class QLabel;
class QProgressBar;
class ZuGuiMovie;
class CovaWorkspace;
class ZuMediaProject;
class ZuMediaProjectClient;

// The collaboration main window's frame, common to the stand-alone and the
// in-host view: the log-in page while logged out; the tab strip with the
// pages and the log-out button while logged in; the status panel with the
// progress bar, the status line and the cancel button; the logo. Built
// logged out, the frame makes the tab strip and the tab pages, and starts
// the client's request threads, right after the log-in page has been
// painted, or earlier when something needs them.
class CovaBasePlugView : public ZuGenericPlugView
{
    Q_OBJECT

public:
    // Page geometry inside the 1024 x 730 content.
    static constexpr int kPageX = 28;
    static constexpr int kPageY = 59;
    static constexpr int kPageWidth = 968;
    static constexpr int kPageHeight = 616;
    // Tab of the page shown after every log-in change.
    static constexpr int kProjectsTab = 1;
    static constexpr int kProgressRange = 1000;

    // With the workspace flag the frame makes the workspace node and
    // shows a "Workspace" tab.
    CovaBasePlugView(ZuObject* owner, bool workspace);
    ~CovaBasePlugView() override;

    // The process object the pages show (may be null); set before building.
    void setProcessObject(CovaBaseProcess* process);
    CovaBaseProcess* processObject() const;
    // Full-tab layout: the pages' place and the seven tabs.
    static constexpr int kFullTabPageX = 12;
    static constexpr int kFullTabPageGap = 26;

    // True: the collaboration layout; false: the full-tab one.
    void setCollaborationLayout(bool collaboration) { m_collaborationLayout = collaboration; }
    bool isCollaborationLayout() const { return m_collaborationLayout; }
    // While set, log-in changes and progress are not shown.
    void setClosing(bool closing) { m_closing = closing; }
    bool isClosing() const { return m_closing; }

    CovaWorkspace* workspace() const { return m_workspace; }
    // The frame's widgets, null before the build and once deleted.
    CovaLoginView* loginView() const;
    QWidget* tabContainer() const { return m_tabContainer; }
    // The strip and the log-out button are made with the pages, or when
    // asked for.
    ZuGuiMovie* tabStrip() const;
    // The tab pages in tab order; deleted ones are left out. Makes them
    // when they are still to come.
    QList<QWidget*> pages() const;
    QLabel* statusTextLabel() const;
    QProgressBar* progressBar() const;
    QGuiOnOffButton* cancelButton() const;
    QGuiOnOffButton* logoutButton() const;
    // The full-tab layout's server-busy light; null in the other.
    QGuiOnOffButton* busyIndicator() const;

    // ZuGenericPlugView
    void createUserInterface() override;
    void decorateAboutView(QWidget* aboutView) override;
    // ZuApplication: the bar follows every report, the status line a report
    // made after the line's latest other text.
    bool handleProgressEvent(ZuProgressEvent* event) override;
    // As setDisplayText.
    void setStatusText(const QString& text) override;

public slots:
    void loginChanged();
    void logoutClicked();
    void logoButtonPressed();
    // Type 0 opens one "Network Message" box at a time; any other type, and
    // a different network message while the box is open, go to the status line.
    void newUserMessage(const QString& message, int messageType);
    void setDisplayText(const QString& text);
    // Full-tab layout: "Project %1 saved" in the status line.
    void projectSaved(ZuMediaProject* project);
    void tabIndexChanged(int index);
    void cancelButtonPressed();

protected:
    // Releases the workspace node when there is one.
    void releaseWorkspace();
    // Waits for the log-in page's first paint.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The toolkit's shared gradient of both main views.
    static void setMainGradientColors();

private:
    ZuMediaProjectClient* client() const;
    void buildCollaborationLayout();
    // The collaboration layout's tab strip and log-out button, once.
    void buildTabStrip();
    // The collaboration layout's pages, once; then the strip's tab shows.
    void buildPages();
    void buildFullTabLayout();
    void buildStatusPanel(QWidget* background);

    QString m_lastNetworkMessage;
    QList<QPointer<QWidget>> m_pages;
    QPointer<QObject> m_process;
    QPointer<QLabel> m_statusText;
    QPointer<QProgressBar> m_progressBar;
    CovaWorkspace* m_workspace = nullptr;
    QPointer<QGuiOnOffButton> m_cancelButton;
    QPointer<QGuiOnOffButton> m_logoutButton;
    QPointer<QGuiOnOffButton> m_busyIndicator;
    QPointer<CovaLoginView> m_loginView;
    QPointer<QWidget> m_tabContainer;
    QPointer<ZuGuiMovie> m_tabStrip;
    // Progress reports made before the status line took its latest text
    // other than a report's.
    quint64 m_textReportCount = 0;
    bool m_collaborationLayout = false;
    bool m_workspaceFlag = false;
    bool m_closing = false;
    bool m_networkBoxOpen = false;
    bool m_tabStripPending = false;
    bool m_pagesPending = false;
};
