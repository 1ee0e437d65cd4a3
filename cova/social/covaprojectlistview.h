#pragma once

#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QFont>
#include <QItemSelection>
#include <QPointer>
#include <QString>
#include <QWidget>

class CovaPojectTableItem;
class IZuProjectInfo;
class QGuiValue;
class ZuGuiTableView;
class ZuMediaProjectClient;
class ZuMediaProjectProperties;
class ZuTableModel;

// The list of the local project documents or of the user's cloud projects
// ("LocalCloudProject" switches), carrying out the project actions of the
// client's values on the selected row's record.
class CovaProjectListView : public QWidget, public IZuTableModelClient, public IZuItemDelegateClient
{
    Q_OBJECT

public:
    // Without a client the list stays empty and follows no value.
    CovaProjectListView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo);

    bool isLocalMode() const { return m_localMode; }
    ZuGuiTableView* table() const { return m_table; }
    ZuTableModel* model() const { return m_model; }
    // The record of the selected row (same key), or null.
    ZuMediaProjectProperties* selectedProjectRecord();
    // The name of the selected (or last selected) project.
    QString selectedProjectName() const;

signals:
    void projectPropertiesSelected(ZuMediaProjectProperties* projectProperties);

public slots:
    void resizeEvent(QResizeEvent* event) override;
    void updateList();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void valueChanged(QGuiValue* value);
    void showEvent(QShowEvent* event) override;

private:
    QList<ZuMediaProjectProperties*> projectRecords();
    CovaPojectTableItem* selectedRow() const;
    bool isRowOf(const CovaPojectTableItem* row, const ZuMediaProjectProperties* record) const;
    void updateActionStates();
    void enableValue(int id, bool enabled);
    void createProject();
    void deleteProject();
    void deleteLocalProject(ZuMediaProjectProperties* record);
    void deleteCloudProject(ZuMediaProjectProperties* record);
    void downloadProject();
    void syncProject();
    void loadProject();

    QFont m_font;
    QString m_selectedName;
    // Key of the selected row: its project id and document path.
    qint64 m_selectedId = 0;
    QString m_selectedPath;
    ZuGuiTableView* m_table = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
    ZuTableModel* m_model = nullptr;
    IZuProjectInfo* m_projectInfo = nullptr;
    bool m_localMode = true;
    bool m_updating = false;
};
