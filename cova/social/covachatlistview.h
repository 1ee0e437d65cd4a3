#pragma once

#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"

#include <QFont>
#include <QItemSelection>
#include <QList>
#include <QPointer>
#include <QWidget>

class QGuiValue;
class ZuGuiTableView;
class ZuMediaProject;
class ZuMediaProjectClient;
class ZuNetChat;
class ZuTableModel;

// The list of chats: the rooms (chats of no project) or the chats of the
// open cloud project, whose owner creates new ones through "ChatBuddies".
class CovaChatListView : public QWidget, public IZuTableModelClient, public IZuItemDelegateClient
{
    Q_OBJECT

public:
    enum Mode { kRooms = 0, kProject = 1 };
    // A new chat is named after the project's first characters.
    static constexpr int kChatNameLength = 10;

    // The client is required.
    CovaChatListView(QWidget* parent, ZuMediaProjectClient* client);

    int mode() const { return m_mode; }
    ZuGuiTableView* tableView() const { return m_tableView; }
    ZuTableModel* model() const { return m_model; }
    // The chats of the rows, in row order; owned by the client.
    QList<ZuNetChat*> chatsShown() const { return m_chats; }
    // Logged in, in project mode, with an open cloud project the user owns.
    bool canCreateChat() const;

signals:
    void chatSelected(qulonglong chatID);

public slots:
    void updateList();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void valueChanged(QGuiValue* value);
    void createChat();
    void setMode(int mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static ZuMediaProject* currentProject();

    QFont m_font;
    QList<ZuNetChat*> m_chats;
    ZuGuiTableView* m_tableView = nullptr;
    QPointer<ZuMediaProjectClient> m_client;
    ZuTableModel* m_model = nullptr;
    int m_mode = kRooms;
    bool m_updating = false;
};
