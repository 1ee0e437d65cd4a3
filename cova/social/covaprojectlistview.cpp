/*
 * Lists the local project documents or the cloud projects in one column and carries out the
 * actions pressed on the client's values. updateList rebuilds the rows from the client's records;
 * a row holds a key, not the record, which is looked up again when needed. Selecting a row
 * remembers that key, so the choice survives a rebuild, and announces the record. Presses reach
 * valueChanged, which resets the value, checks its preconditions and calls the action. Actions can
 * open boxes during which the view may close, so a QPointer is tested before members are used
 * again.
 */
#include "cova/social/covaprojectlistview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetmessage.h"
#include "controls/qguiimage.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/izuprojectinfo.h"
#include "cova/social/covadeleteprojectbox.h"
#include "cova/social/covapojecttableitem.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "views/zutablemodel.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QResizeEvent>

namespace {

const QColor kProjectListSelection(8, 80, 208);
const QColor kProjectListOwnText(230, 230, 230);
const QColor kProjectListOtherText(60, 217, 208);
constexpr int kProjectListFontPixels = 16;
constexpr int kProjectListRowAlignment = Qt::AlignVCenter;
constexpr int kProjectListDeleteMessage = 16;
const QString kProjectListProjectsFolder = QStringLiteral("projects");

ZuMediaProject* openMediaProject()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler ? handler->currentProject() : nullptr;
}

void saveOpenMediaProject()
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->saveProject(true, false);
}

// Whether the folder is one project's folder of the local layout:
// <root>/<user folder>/projects/<project folder>, links resolved. Only such a
// folder is removed with a local project.
bool isLocalProjectFolder(const QString& root, const QString& folder)
{
    // canonicalFilePath returns an empty string for a path that does not exist, so a missing root
    // or folder is refused. Links and ".." are resolved, so the comparison below works on the real
    // location.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonicalFolder.isEmpty())
        return false;
    // With root /r, the folder /r/ann/projects/song passes: its parent is /r/ann/projects, named
    // projects, whose parent /r/ann lies directly in /r. The folder /r/projects/song fails,
    // because there the parent of projects is /r itself.
    const QFileInfo projects(QFileInfo(canonicalFolder).absolutePath());
    if (projects.fileName() != kProjectListProjectsFolder)
        return false;
    const QFileInfo owner(projects.absolutePath());
    // The second test matters when the root is the top of the file system, which is its own
    // parent: /projects/song would otherwise pass with no user folder in between.
    return owner.absolutePath() == canonicalRoot && owner.filePath() != canonicalRoot;
}

} // namespace

CovaProjectListView::CovaProjectListView(QWidget* parent, ZuMediaProjectClient* client, IZuProjectInfo* projectInfo)
    : QWidget(parent)
    , m_client(client)
    , m_projectInfo(projectInfo)
{
    if (m_client) {
        connect(m_client, &ZuMediaProjectClient::cloudProjectsChanged, this, &CovaProjectListView::updateList);
        connect(m_client, &ZuMediaProjectClient::localProjectsChanged, this, &CovaProjectListView::updateList);
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaProjectListView::updateList);
    }
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainsmallbg.png")));
    // The widget takes the size of its background image. It is still hidden here, so Qt holds the
    // resize event back until the first show, when the table and model that resizeEvent uses
    // exist.
    setFixedSize(background->size());

    m_font.setFamily(QStringLiteral("PT sans"));
    m_font.setPixelSize(kProjectListFontPixels);
    setFont(m_font);

    m_model = new ZuTableModel(this, this, 1);
    m_table = createListTable(this, m_model, this, m_font, kProjectListSelection);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CovaProjectListView::selectionChanged);

    if (m_client) {
        for (int id : {ZuMediaProjectClient::kLocalCloudProject, ZuMediaProjectClient::kDownloadProject,
                       ZuMediaProjectClient::kUploadProject, ZuMediaProjectClient::kLoadProject,
                       ZuMediaProjectClient::kSaveProject, ZuMediaProjectClient::kCreateProject,
                       ZuMediaProjectClient::kDeleteProject}) {
            if (QGuiValue* value = m_client->valueById(id))
                value->connectListener(this);
        }
    }
    updateList();
}

QList<ZuMediaProjectProperties*> CovaProjectListView::projectRecords()
{
    if (!m_client)
        return {};
    return m_localMode ? m_client->localProjects() : m_client->cloudProjects();
}

CovaPojectTableItem* CovaProjectListView::selectedRow() const
{
    if (!m_model || !m_table || !m_table->selectionModel())
        return nullptr;
    const int row = m_model->selectedRow();
    return row >= 0 ? qobject_cast<CovaPojectTableItem*>(m_model->item(row, 0)) : nullptr;
}

bool CovaProjectListView::isRowOf(const CovaPojectTableItem* row, const ZuMediaProjectProperties* record) const
{
    if (!row || !record)
        return false;
    // Local records may share an id (or have none): the document tells them apart.
    return m_localMode ? record->filePath() == row->documentPath() : record->id() == row->projectId();
}

QString CovaProjectListView::selectedProjectName() const
{
    if (!m_table || !m_model)
        return QString();
    if (!m_selectedName.isEmpty())
        return m_selectedName;
    const CovaPojectTableItem* row = selectedRow();
    return row ? row->text() : QString();
}

ZuMediaProjectProperties* CovaProjectListView::selectedProjectRecord()
{
    CovaPojectTableItem* row = selectedRow();
    if (!row)
        return nullptr;
    // Searched afresh on each call, since the client may replace its records; callers should not
    // keep the pointer across a rebuild or a box.
    for (ZuMediaProjectProperties* record : projectRecords()) {
        if (isRowOf(row, record))
            return record;
    }
    return nullptr;
}

void CovaProjectListView::updateList()
{
    if (m_updating)
        return;
    updateActionStates();
    if (!m_table || !m_model)
        return;
    // Clearing reports an empty selection, which selectionChanged ignores, so the remembered name,
    // id and path survive for the search below.
    m_table->selectionModel()->clear();
    // Read before the model is emptied, because without a remembered name it comes from the
    // selected row's item.
    const QString name = selectedProjectName();
    m_model->clear();
    const bool loggedIn = m_client && m_client->isLoggedIn();
    for (int id : {ZuMediaProjectClient::kCreateProject, ZuMediaProjectClient::kDeleteProject,
                   ZuMediaProjectClient::kDownloadProject, ZuMediaProjectClient::kUploadProject})
        enableValue(id, loggedIn);
    if (!m_localMode && !loggedIn)
        return;

    m_updating = true;
    const quint64 ownId = m_client ? m_client->userId() : 0;
    int byName = -1;
    int byKey = -1;
    int row = 0;
    for (ZuMediaProjectProperties* record : projectRecords()) {
        auto* item = new CovaPojectTableItem(m_model);
        item->setText(record->name());
        item->setId(record->id());
        item->setProjectId(record->id());
        if (m_localMode)
            item->setDocumentPath(record->filePath());
        item->setAlignment(kProjectListRowAlignment);
        item->setBackgroundColor(Qt::transparent);
        item->setForegroundColor(quint64(record->ownerId()) == ownId ? kProjectListOwnText : kProjectListOtherText);
        m_model->addItem(item, 0);
        if (record->name() == name)
            byName = row;
        // With the remembered name A and rows named A, B, A, byName ends at 2; if the remembered
        // key matches row 0, byKey is 0 and is preferred, so a namesake does not take over the
        // selection.
        if (record->id() == m_selectedId && (!m_localMode || record->filePath() == m_selectedPath))
            byKey = row;
        ++row;
    }
    m_updating = false;
    // The selected record again, else the last project of its name.
    const int selected = byKey >= 0 ? byKey : byName;
    if (selected >= 0 && m_table->selectionModel()) {
        const QModelIndex index = m_model->index(selected, 0);
        // Selecting runs selectionChanged again, so the model's selected row is set anew and
        // projectPropertiesSelected goes out after each rebuild that finds the row.
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
        m_table->selectRow(selected);
    }
    // Has the last word over the login-only states set above: in local mode with a login, Download
    // is first enabled there and finally disabled here.
    updateActionStates();
}

void CovaProjectListView::enableValue(int id, bool enabled)
{
    if (QGuiValue* value = m_client ? m_client->valueById(id) : nullptr)
        value->setEnabled(enabled);
}

void CovaProjectListView::updateActionStates()
{
    if (!m_client)
        return;
    ZuMediaProject* current = openMediaProject();
    const bool loggedIn = m_client->isLoggedIn();
    const bool cloudOnline = !m_localMode && loggedIn;
    enableValue(ZuMediaProjectClient::kCreateProject, cloudOnline);
    enableValue(ZuMediaProjectClient::kSaveProject, current != nullptr);
    enableValue(ZuMediaProjectClient::kUploadProject, current && loggedIn);
    ZuMediaProjectProperties* record = selectedProjectRecord();
    // In local mode a selected record is enough; in the cloud the record's owner must also match
    // the name the client gives for buddy 0.
    enableValue(ZuMediaProjectClient::kDeleteProject,
                record && (m_localMode || (cloudOnline && record->ownerName() == m_client->nameOfBuddy(0))));
    enableValue(ZuMediaProjectClient::kDownloadProject, record && cloudOnline);
    enableValue(ZuMediaProjectClient::kLoadProject, record && !cloudOnline);
}

void CovaProjectListView::selectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    if (!m_model || selected.indexes().isEmpty())
        return;
    const int row = selected.indexes().first().row();
    m_model->setSelectedRow(row);
    if (const CovaPojectTableItem* item = selectedRow()) {
        m_selectedName = item->text();
        m_selectedId = item->projectId();
        m_selectedPath = item->documentPath();
    }
    // The record can be null when the client no longer holds one with the row's key, so receivers
    // must accept null.
    emit projectPropertiesSelected(selectedProjectRecord());
    updateActionStates();
    m_table->viewport()->update();
    update();
}

void CovaProjectListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_table->setFixedSize(size());
    m_model->setColumnSize(0, QSize(width(), -1));
    m_table->setColumnWidth(0, width());
}

void CovaProjectListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateList();
}

void CovaProjectListView::valueChanged(QGuiValue* value)
{
    if (!m_client || !value)
        return;
    const double x = value->value();
    const int id = value->id();
    // Handled before the press test, because 0 is a valid setting here: 0 means local and 1 means
    // cloud, and the value keeps its setting.
    if (id == ZuMediaProjectClient::kLocalCloudProject) {
        m_localMode = x <= 0.5;
        updateList();
        return;
    }
    if (x <= 0.0)
        return;
    // Reset before the action runs, so the value is ready for the next press even if the action
    // closes the view. A listener call with the value 0 ends at the test above.
    value->setValue(0.0);
    const bool needsRecord = id == ZuMediaProjectClient::kDeleteProject ||
                             id == ZuMediaProjectClient::kDownloadProject || id == ZuMediaProjectClient::kLoadProject;
    if (needsRecord && !selectedProjectRecord()) {
        // The list is refreshed before the box opens, as nothing of the view may be used after it.
        updateList();
        showWarningMessage(this, tr("CoVa Project"), tr("No project selected."), QMessageBox::Ok);
        return;
    }
    // The boxes of the actions (the view's, the client's and the project
    // controller's) run their own loops, which may close the view.
    const QPointer<CovaProjectListView> self(this);
    switch (id) {
    case ZuMediaProjectClient::kCreateProject:
        createProject();
        break;
    case ZuMediaProjectClient::kDeleteProject:
        deleteProject();
        return;
    case ZuMediaProjectClient::kDownloadProject:
        downloadProject();
        break;
    case ZuMediaProjectClient::kUploadProject:
        if (!openMediaProject()) {
            showWarningMessage(this, tr("CoVa Project"), tr("No project loaded."), QMessageBox::Ok);
            return;
        }
        syncProject();
        break;
    case ZuMediaProjectClient::kSaveProject:
        m_client->saveCurrentProject();
        break;
    case ZuMediaProjectClient::kLoadProject:
        loadProject();
        break;
    default:
        return;
    }
    if (self)
        updateList();
}

void CovaProjectListView::createProject()
{
    const QPointer<CovaProjectListView> self(this);
    // Asks for the name in a box.
    const QString name = m_projectInfo ? m_projectInfo->cloudProjectName() : QString();
    // The order matters: self is tested before m_client is read, because the view may be gone
    // after the name box. An empty name ends the action, and the open project is saved only if the
    // client reports the new one as created.
    if (self && m_client && !name.isEmpty() && m_client->createProject(name))
        saveOpenMediaProject();
}

void CovaProjectListView::deleteProject()
{
    ZuMediaProjectProperties* record = selectedProjectRecord();
    if (!record || record->id() == 0)
        return;
    const QPointer<CovaProjectListView> self(this);
    if (m_localMode)
        deleteLocalProject(record);
    else
        deleteCloudProject(record);
    if (self)
        updateList();
}

void CovaProjectListView::deleteLocalProject(ZuMediaProjectProperties* record)
{
    // Copied first: the client may replace its records while a box is open.
    const qint64 projectId = record->id();
    const QString path = record->filePath();
    const QString text = tr("Sure to delete local project %1 and all of its folders and files? The cloud project (if "
                            "any) will not be deleted.")
                             .arg(record->name())
                         + ZuMediaProjectClient::keptFilesNote(
                             ZuMediaProjectClient::keptFilesIn(QFileInfo(path).absolutePath()));
    const QPointer<CovaProjectListView> self(this);
    if (showWarningMessage(this, tr("CoVa Delete Project"), text, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes
        || !self || !m_client)
        return;
    ZuMediaProject* current = openMediaProject();
    // The open document is closed before its folder is removed, so the handler does not keep a
    // project whose files are gone.
    if (current && current->projectId() == projectId) {
        if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
            handler->closeProject();
    }
    // Closing can run boxes too, so the view and the client are tested again. A document that no
    // longer exists ends the action before a folder is derived from its path.
    if (!self || !m_client || !QFileInfo::exists(path))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // Last check before the whole folder is removed: a document lying elsewhere, say directly in
    // the root, must not take its surroundings with it.
    if (!isLocalProjectFolder(m_client->localRoot(), folder)) {
        showWarningMessage(this, tr("CoVa Delete Project"),
                           tr("The folder of this project is not a project folder, so nothing was deleted:\n%1")
                               .arg(folder),
                           QMessageBox::Ok);
        return;
    }
    ZuMediaProjectClient::removeProjectFolder(folder);
    m_client->localProjectDeleted(path);
}

void CovaProjectListView::deleteCloudProject(ZuMediaProjectProperties* record)
{
    const qint64 projectId = record->id();
    const QPointer<CovaProjectListView> self(this);
    // Worked out before the box, because the record may not be used once the box has been open;
    // the id above is copied for the same reason.
    const QStringList kept = ZuMediaProjectClient::keptFilesIn(m_client->localProjectFolder(record));
    if (!confirmCloudProjectDelete(this, record->name(), kept) || !self || !m_client)
        return;
    ZuMediaProject* current = openMediaProject();
    if (current && current->projectId() == projectId)
        saveOpenMediaProject();
    if (!self || !m_client)
        return;
    auto* message = new ZuNetMessage(kProjectListDeleteMessage, m_client->userId(), QStringLiteral(""), 0,
                                     quint64(projectId));
    m_client->handleMessage(message, true);
}

void CovaProjectListView::downloadProject()
{
    if (m_localMode || !m_client->isLoggedIn())
        return;
    if (m_client->downloadProject(selectedProjectRecord(), ZuApplication::current()))
        saveOpenMediaProject();
}

void CovaProjectListView::syncProject()
{
    m_client->syncProject(openMediaProject(), ZuApplication::current());
}

void CovaProjectListView::loadProject()
{
    if (!m_localMode)
        return;
    // Loading a local document goes through the client's downloadProject as well, but with null
    // where a cloud download passes the application.
    if (ZuMediaProjectProperties* record = selectedProjectRecord())
        m_client->downloadProject(record, nullptr);
}
