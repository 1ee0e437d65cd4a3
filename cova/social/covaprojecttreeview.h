#pragma once

#include "cova/social/icovamessagecenterlistener.h"
#include "views/izuguiheaderviewclient.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class CovaMessageCenter;
class IZuProjectInfo;
class QGuiValue;
class ZuMediaProject;
class ZuMediaProjectClient;
class ZuMediaProjectProperties;
class ZuMediaProjectTreeItem;
class ZuMediaProjectTreeView;
class ZuValueBaseContainer;

// The project browser of the "Projects" page: the user's cloud projects and
// their local copies in a project tree under a sortable header, three group
// buttons that filter the rows, and the five project actions. The actions
// run on changes of the client's values the action buttons are bound to, so
// any other control bound to those values reaches them too.
class CovaProjectTreeView : public QWidget, public ICovaMessageCenterListener, public IZuGuiHeaderViewClient
{
    Q_OBJECT

public:
    // Group value ids.
    enum GroupValueId { kPrivateProjects = 5000, kSharedProjects = 5001, kFriendsProjects = 5002 };

    // Without a client or project information the browser stays empty and
    // deaf. The message centre may be null (then no message marks).
    CovaProjectTreeView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo,
                        CovaMessageCenter* messageCenter);
    ~CovaProjectTreeView() override;

    // The tree, or null for an empty browser.
    ZuMediaProjectTreeView* treeView() const { return m_tree; }
    // A group value by id, or null.
    QGuiValue* groupValue(int id) const;

    // Local records of projects the cloud lists (cloud false), or the cloud
    // records without such a local copy (cloud true).
    QList<ZuMediaProjectProperties*> projectList(bool cloud) const;
    // Local records, then cloud records.
    QList<ZuMediaProjectProperties*> allProjects() const;
    // The record behind the selected row: same id and name, of the row's
    // own kind first; null without a selected row.
    ZuMediaProjectProperties* selectedProjectRecord() const;

    // Rows of one kind after that kind's list changed.
    void refreshProjectRows(bool cloud);
    // Shows or hides the rows by the group values.
    void applyGroupFilter();
    // Enables the action values for the selected row and the open project.
    void updateActionStates();

    // ICovaMessageCenterListener: a project chat line marks its project's
    // row unless that row is selected.
    void messageReceived(ZuNetMessage* message) override;
    // IZuGuiHeaderViewClient: sort buttons on the name and owner columns.
    bool hasSortButton(int column) override;
    int sortState(int column) override;

signals:
    void projectSelected(ZuMediaProjectTreeItem* treeItem);

public slots:
    void valueChanged(QGuiValue* value);
    void updateList();
    void mediaProjectLoaded(ZuMediaProject* project);
    void projectChanged(ZuMediaProject* project);
    void projectAboutToBeDeleted(ZuMediaProject* project);
    void projectItemSelected(ZuMediaProjectTreeItem* item);
    void loginChanged();
    void localProjectsChanged();
    void cloudProjectsChanged();
    void cloudProjectIsDirty(qulonglong projectId);
    // A synchronisation changed what the project holds on the service: its
    // rows show the new size.
    void cloudProjectSizeChanged(qulonglong projectId, qulonglong projectSize);

private:
    void build();
    void addProjectRow(ZuMediaProjectProperties* record, bool cloud);
    void addProjectRows(const QList<ZuMediaProjectProperties*>& list, bool cloud);
    // "Download Project" takes the cloud copy; "Open Project" (keepLocalWork)
    // keeps what the user saved locally and the service has not taken.
    void openProject(ZuMediaProjectProperties* record, bool keepLocalWork);
    // The actions, each run on a pressed value, each releasing it.
    void createProject(QGuiValue* value);
    void deleteProject(QGuiValue* value);
    void downloadProject(QGuiValue* value);
    void syncProject(QGuiValue* value);
    void loadProject(QGuiValue* value);
    QGuiValue* clientValue(int id) const;
    // The open project of the shared handler, or null.
    ZuMediaProject* currentProject() const;
    QString ownName() const;

    std::unique_ptr<ZuValueBaseContainer> m_groupValues;
    QPointer<ZuMediaProjectClient> m_client;
    ZuMediaProjectTreeView* m_tree = nullptr;
    IZuProjectInfo* m_projectInfo = nullptr;
    QPointer<CovaMessageCenter> m_messageCenter;
    bool m_updating = false;
};
