/*
 * Lists the client's chats in a one-column table, either those of the open project or those that
 * belong to no project, and creates new project chats. updateList() rebuilds the rows after a
 * login or mode change and selects the first chat, and selectionChanged() reports its id through
 * chatSelected. m_chats runs parallel to the table rows, so both must be cleared and filled
 * together. The value for new chats is enabled only while canCreateChat() holds.
 */
#include "cova/social/covachatlistview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetchat.h"
#include "controls/qguiimage.h"
#include "controls/zuguitableview.h"
#include "cova/shell/covaguihelpers.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zutableitem.h"
#include "views/zutablemodel.h"


namespace {

constexpr int kChatListFontPixelSize = 16;
constexpr int kChatListCentred = 128;
const QColor kChatListSelection(8, 80, 208);
const QColor kChatListRowText(230, 230, 230);

} // namespace

CovaChatListView::CovaChatListView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainsmallbg.png")));
    setFixedSize(background->size());

    m_font.setPixelSize(kChatListFontPixelSize);
    m_font.setFamily(QStringLiteral("PT sans"));
    setFont(m_font);

    m_model = new ZuTableModel(this, this, 1);
    m_tableView = createListTable(this, m_model, this, m_font, kChatListSelection);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CovaChatListView::selectionChanged);

    if (m_client) {
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaChatListView::updateList);
        if (QGuiValue* value = m_client->valueById(ZuMediaProjectClient::kChatBuddies))
            value->connectListener(this);
    }
    updateList();
}

ZuMediaProject* CovaChatListView::currentProject()
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    return handler ? handler->currentProject() : nullptr;
}

// Requires a login, project mode and an open cloud project owned by the user. It decides the state
// of the value and is asked again in createChat(), since things may have changed in between.
bool CovaChatListView::canCreateChat() const
{
    if (!m_client || !m_client->isLoggedIn() || m_mode != kProject)
        return false;
    const ZuMediaProject* project = currentProject();
    // A local project has no cloud id to hold chats.
    return project && project->projectId() != 0 && project->ownerId() == m_client->userId();
}

void CovaChatListView::setMode(int mode)
{
    m_mode = mode;
    updateList();
}

void CovaChatListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_tableView->resize(size());
    m_model->setColumnSize(0, QSize(width(), -1));
    m_tableView->setColumnWidth(0, width());
}

void CovaChatListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Clearing the selection during a rebuild arrives with no indexes and must not report a chat.
    Q_UNUSED(deselected)
    if (!m_model || selected.indexes().isEmpty())
        return;
    const int row = selected.indexes().first().row();
    m_model->setSelectedRow(row);
    // The row doubles as the index into m_chats, hence the range test.
    if (row >= 0 && row < m_chats.size())
        emit chatSelected(m_chats.at(row)->m_chatId);
}

void CovaChatListView::valueChanged(QGuiValue* value)
{
    if (!value)
        return;
    if (!m_client || !m_client->isLoggedIn()) {
        value->setValue(0.0);
        value->setEnabled(false);
        return;
    }
    if (value->id() != ZuMediaProjectClient::kChatBuddies)
        return;
    if (value->value() > 0.0)
        createChat();
    // Springs the value back after the attempt, whether or not a chat was created.
    value->setValue(0.0);
}

void CovaChatListView::updateList()
{
    if (m_client) {
        // Done before the guard below, so the value is refreshed even when the rebuild itself is
        // skipped.
        if (QGuiValue* value = m_client->valueById(ZuMediaProjectClient::kChatBuddies))
            value->setEnabled(canCreateChat());
    }
    if (m_updating || !m_tableView || !m_model)
        return;
    m_tableView->selectionModel()->clear();
    m_model->clear();
    m_chats.clear();
    if (!m_client || !m_client->isLoggedIn()) {
        // Id 0 tells the receivers that no chat is chosen.
        emit chatSelected(0);
        return;
    }
    // A chat is listed if its project id equals the filter: an open project with id 7 lists only
    // chats carrying 7, and outside project mode 0 picks the chats without a project.
    quint64 filter = 0;
    if (m_mode == kProject) {
        if (!ZuMediaProjectHandler::instance())
            return;
        const ZuMediaProject* project = currentProject();
        filter = project ? quint64(project->projectId()) : 0;
        // Without a cloud project there are no project chats: rooms are not
        // listed in their place.
        if (filter == 0) {
            emit chatSelected(0);
            return;
        }
    }
    m_updating = true;
    const QList<ZuNetChat*> chats = m_client->chats();
    for (ZuNetChat* chat : chats) {
        if (!chat || chat->m_projectId != filter)
            continue;
        // Appended together with its row and after the skipped chats, which keeps list index and
        // row number equal.
        m_chats.append(chat);
        auto* item = new ZuTableItem(m_model);
        item->setText(chat->m_name);
        item->setId(qint64(chat->m_chatId));
        item->setAlignment(kChatListCentred);
        item->setBackgroundColor(Qt::transparent);
        item->setForegroundColor(kChatListRowText);
        m_model->addItem(item, 0);
    }
    if (!m_chats.isEmpty()) {
        const QModelIndex first = m_model->index(0, 0);
        // Runs selectionChanged(), which emits the first chat's id; m_updating is still set, so a
        // receiver cannot restart the rebuild.
        m_tableView->selectionModel()->setCurrentIndex(first,
                                                       QItemSelectionModel::Select | QItemSelectionModel::Current);
        m_tableView->selectRow(0);
    }
    m_updating = false;
}

void CovaChatListView::createChat()
{
    if (!canCreateChat())
        return;
    const ZuMediaProject* project = currentProject();
    // The project's name becomes the chat's name, shortened to the length limit without cutting a
    // surrogate pair in half.
    const QString name = leftWithoutSplitPair(project->nodeName(), kChatNameLength);
    // A result of 0 means no chat was created, and the list is left as it is.
    if (m_client->createChat(name, quint64(project->projectId())) != 0)
        updateList();
}
