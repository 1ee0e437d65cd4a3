// The collaboration pages: the "Projects" tab with alice's private, shared
// and friend's projects, the private one open with an audio and a MIDI
// track after an undo point.
#include "snapshots/snapshotpage.h"
#include "support/cloudsession.h"
#include "support/testwait.h"

#include "cloud/zumediaprojectclient.h"
#include "cloudservice.h"
#include "cloudstore.h"
#include "controls/zuguiplaintextedit.h"
#include "cova/shell/covabaseplugview.h"
#include "cova/shell/covabaseprocess.h"
#include "cova/shell/createmainview.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covabuddiestabview.h"
#include "cova/social/covabuddylistview.h"
#include "cova/social/covachatlistview.h"
#include "cova/social/covachattabview.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covamessagecenter.h"
#include "cova/social/covamessagetabview.h"
#include "cova/social/covamessageview.h"
#include "cova/shell/covaplugview.h"
#include "controls/zuguitableview.h"
#include "views/zutableitem.h"
#include "views/zutablemodel.h"
#include "cova/social/covamessagedialogview.h"
#include "cova/social/covaprojectmembersview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"
#include "views/zuguimovie.h"
#include "views/zumodelitem.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace orvanta::test {
namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);
const QString kBob = QLatin1String(CloudSession::kBob);
constexpr int kProjectsTab = 1;
constexpr qulonglong kSyncedSongBytes = 2500000;

// The tree's rows in the window: the page at (28, 59), the tree 30 below
// it inside a one-pixel border, under a 30-pixel header; sorted by name.
constexpr int kTreeLeft = 28 + 1;
constexpr int kRowsTop = 59 + 30 + 1 + 30;
constexpr int kProjectRowHeight = 40;
constexpr int kTrackRowHeight = 26;
constexpr int kFirstSongTop = kRowsTop;
constexpr int kJamTop = kFirstSongTop + kProjectRowHeight;
constexpr int kSongTop = kJamTop + kProjectRowHeight;
constexpr int kRowsEnd = kSongTop + kProjectRowHeight + 2 * kTrackRowHeight;
constexpr int kProjectImageLeft = kTreeLeft + 230 - 36;
constexpr int kUploadLeft = kTreeLeft + 549 - 2 * 16 - 3;
constexpr int kStateTop = kProjectRowHeight / 2 - 8;
constexpr int kTreeRight = 28 + 725 - 2;
const QColor kLine(90, 96, 102);
const QColor kFill(37, 40, 45);

// alice's private "Song", open with an audio and a MIDI track after an undo
// point, selected in the browser.
bool openSong(ZuMediaProjectClient* client, CovaProjectTreeView* browser)
{
    ZuMediaProject* song = client->createProject(QStringLiteral("Song"));
    if (!song) {
        ADD_FAILURE() << "no open project";
        return false;
    }
    ZuMediaTrack* drums = song->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 11);
    drums->setName(QStringLiteral("Drums"));
    drums->setColor(QColor(200, 80, 60));
    ZuMediaTrack* keys = song->rootNode()->createSubTrack(ZuMediaTrack::kMidi, nullptr, 12);
    keys->setName(QStringLiteral("Keys"));
    keys->setColor(QColor(60, 140, 200));
    browser->updateList();
    song->addUndoPoint(QStringLiteral("Edit"));
    browser->treeView()->selectProjectItem(QStringLiteral("Song"), song->projectId());
    return true;
}

// alice's main view on the "Projects" tab; with the members shown, her
// shared "First Song" is selected in the browser, otherwise her "Song",
// whose size a synchronisation changed.
SnapshotScene projectsView(bool showMembers)
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = static_cast<CovaBasePlugView*>(createMainView(nullptr));
    SnapshotScene scene{view, [view] { delete view; }};
    CovaBaseProcess* process = view->processObject();
    ZuMediaProjectClient* client = process ? process->client() : nullptr;
    CloudSession* session = CloudSession::instance();
    if (!client || !session) {
        ADD_FAILURE() << "no client";
        return scene;
    }
    // Listed at log-in: bob's project with alice as a member.
    static bool jamAdded = false;
    if (!jamAdded) {
        CloudStore& store = session->service().store();
        const qint64 jam = store.addProject(session->userId(kBob), QStringLiteral("Jam"));
        store.addMember(jam, session->userId(kAlice));
        jamAdded = true;
    }
    if (!logIn(client, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }

    auto* browser = view->findChild<CovaProjectTreeView*>();
    if (!browser) {
        ADD_FAILURE() << "no browser";
        return scene;
    }
    if (!showMembers && !openSong(client, browser))
        return scene;
    if (!showMembers) {
        // A synchronisation reported the song's new size on the service:
        // its row shows it in the "Size" column.
        ZuMediaProjectTreeItem* song = browser->treeView()->selectedProjectItem();
        if (!song) {
            ADD_FAILURE() << "no row of the song";
            return scene;
        }
        emit client->cloudProjectSizeChanged(qulonglong(song->id()), kSyncedSongBytes);
        if (song->sizeText() != QStringLiteral("2.50 MB"))
            ADD_FAILURE() << "the song's size shows " << song->sizeText().toStdString();
    }
    if (showMembers) {
        ZuMediaProjectTreeItem* shared =
            browser->treeView()->findProjectItem(QLatin1String(CloudSession::kProjectName), session->projectId());
        if (!shared) {
            ADD_FAILURE() << "no row of the shared project";
            return scene;
        }
        browser->treeView()->selectProjectItem(shared->text(), shared->id());
        browser->projectItemSelected(shared);
    }
    view->tabStrip()->setCurrentIndex(kProjectsTab);
    return scene;
}

SnapshotScene projectsPage()
{
    return projectsView(false);
}

SnapshotScene membersPage()
{
    return projectsView(true);
}

// The members column in the window: the page at (28, 59), the slide views
// 30 below it, the list under its 22-pixel button, 5 right of the column's
// edge; bob's row first, 50 high; "Project Comments" under the list.
constexpr int kMembersLeft = 28 + 732;
constexpr int kMembersListLeft = kMembersLeft + 5;
constexpr int kSlideButton = 22;
constexpr int kMembersSlidesTop = 59 + 30;
constexpr int kMembersListTop = kMembersSlidesTop + 5 + kSlideButton + 5;
constexpr int kCommentsButtonTop = kMembersListTop + 476 + 5;
constexpr int kMemberDotCentre = 50 / 2 - 6 + 5;

// alice's buddy list of her own buddies: bob, a mutual friend.
SnapshotScene buddiesPage()
{
    CloudSession* session = CloudSession::instance();
    auto* client = session ? session->makeClient().release() : nullptr;
    auto* list = client ? new CovaBuddyListView(nullptr, client) : nullptr;
    SnapshotScene scene{list, [list, client] {
                            delete list;
                            delete client;
                        }};
    if (!client || !logIn(client, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }
    client->valueById(ZuMediaProjectClient::kBuddies)->setValue(0.34);
    return scene;
}

// A removal notice over a 968 x 616 page, its frame centred on the page.
constexpr int kDialogPageWidth = 968;
constexpr int kDialogPageHeight = 616;
constexpr int kDialogLeft = kDialogPageWidth / 2 - (450 - 1) / 2;
constexpr int kDialogTop = kDialogPageHeight / 2 - (250 - 1) / 2;

SnapshotScene dialogPage()
{
    CloudSession* session = CloudSession::instance();
    auto* client = session ? session->makeClient().release() : nullptr;
    auto* page = new QWidget;
    page->setFixedSize(kDialogPageWidth, kDialogPageHeight);
    page->setStyleSheet(QStringLiteral("background-color: rgb(37, 40, 45);"));
    page->setAttribute(Qt::WA_StyledBackground);
    SnapshotScene scene{page, [page, client] {
                            delete page;
                            delete client;
                        }};
    CovaMessageDialogView* dialog = createMessageDialog(page, QStringLiteral("Remove Friend From Project"), client,
                                                        17, 1, 2, 3);
    if (!dialog) {
        ADD_FAILURE() << "no dialog";
        return scene;
    }
    dialog->centerAt(QPoint(kDialogPageWidth / 2, kDialogPageHeight / 2));
    dialog->show();
    return scene;
}

// alice's chat with bob in a members-sized panel: her line first, then
// two of bob's, queued by the service and fetched by one poll.
constexpr int kChatWidth = 225;
constexpr int kChatHeight = 476;
constexpr int kOwnBubbleLeft = 20;
// Her line wraps to two: the two labels in the style's box layout.
constexpr int kOwnBubbleHeight = 63;
constexpr int kSecondBubbleTop = kOwnBubbleHeight + 5;
constexpr int kEditorTop = kChatHeight - 50;

SnapshotScene chatPage()
{
    CloudSession* session = CloudSession::instance();
    ZuMediaProjectClient* alice = session ? session->makeClient().release() : nullptr;
    auto* center = alice ? new CovaMessageCenter(nullptr, alice) : nullptr;
    auto* page = new QWidget;
    page->setFixedSize(kChatWidth, kChatHeight);
    page->setStyleSheet(QStringLiteral("background-color: rgb(37, 40, 45); border: 0px solid rgb(107, 114, 122);"));
    page->setAttribute(Qt::WA_StyledBackground);
    SnapshotScene scene{page, [page, center, alice] {
                            delete page;
                            delete center;
                            delete alice;
                        }};
    if (!alice || !logIn(alice, kAlice)) {
        ADD_FAILURE() << "no log-in";
        return scene;
    }
    const qint64 aliceId = session->userId(kAlice);
    const qint64 bobId = session->userId(kBob);
    auto* chat = new CovaFriendChatView(page, alice, center, kChatWidth, kChatHeight);
    auto* row = new ZuModelItem(nullptr);
    row->setId(bobId);
    chat->setFriend(row);
    row->release();

    chat->editor()->setPlainText(QStringLiteral("Shall we finish the chorus tonight?"));
    QTest::keyClick(chat->editor(), Qt::Key_Return);
    // Dated after hers, a second apart, whatever the clock's grain.
    qint64 date = QDateTime::currentMSecsSinceEpoch();
    for (const char* line : {"Yes, I have new drums.", "Uploading them now."}) {
        date += 1000;
        CloudMessage message;
        message.senderId = bobId;
        message.receiverId = aliceId;
        message.type = 1;
        message.text = QLatin1String(line);
        message.date = date;
        if (!session->service().store().queueMessage(message))
            ADD_FAILURE() << "bob's line not queued";
    }
    pollOnce(alice);
    return scene;
}

// Row 0 of the list inside the table's one-pixel frame; its height is the
// table's default row height.
constexpr int kBuddyFrame = 1;
constexpr int kBuddyRowHeight = 30;
constexpr int kBuddyIcon = 16;
constexpr int kBuddyIconTop = kBuddyFrame + (kBuddyRowHeight - kBuddyIcon) / 2;
constexpr int kBuddyPresenceLeft = kBuddyFrame;
// At the column's right end (the column is as wide as the view): no
// scroll bar for one row.
constexpr int kBuddyMarkLeft = kBuddyFrame + 200 - kBuddyIcon;

const SnapshotRegistrar kSocialPages({
    {"social-projects",
     projectsPage,
     {
         colorProbe("private bar: start", QPoint(kTreeLeft + 3, kSongTop + 2), QColor(13, 219, 216)),
         colorProbe("private bar: end", QPoint(kTreeLeft + 3, kSongTop + kProjectRowHeight - 3), QColor(13, 189, 186)),
         colorProbe("shared bar: start", QPoint(kTreeLeft + 3, kFirstSongTop + 2), QColor(230, 119, 242)),
         colorProbe("shared bar: end", QPoint(kTreeLeft + 3, kFirstSongTop + kProjectRowHeight - 3),
                    QColor(230, 89, 212)),
         colorProbe("friends' bar: start", QPoint(kTreeLeft + 3, kJamTop + 2), QColor(207, 142, 44)),
         colorProbe("friends' bar: end", QPoint(kTreeLeft + 3, kJamTop + kProjectRowHeight - 3), QColor(207, 112, 14)),
         colorProbe("selection from x 0", QPoint(kTreeLeft, kSongTop + 1), QColor(47, 56, 65)),
         colorProbe("selection in the state column", QPoint(kTreeLeft + 400, kSongTop + 3), QColor(47, 56, 65)),
         imageProbe("house image", QPoint(kProjectImageLeft + 12, kSongTop + 8 + 12), "houseicon.png", QPoint(12, 12)),
         imageProbe("cloud image", QPoint(kProjectImageLeft + 12, kJamTop + 8 + 7), "cloudicon.png", QPoint(12, 7)),
         imageProbe("upload image: lower frame", QPoint(kUploadLeft + 8, kSongTop + kStateTop + 8), "cloudup.png",
                    QPoint(8, 16 + 8)),
         imageProbe("upload image: upper frame", QPoint(kUploadLeft + 8, kJamTop + kStateTop + 8), "cloudup.png",
                    QPoint(8, 8)),
         colorProbe("separator after the name", QPoint(kTreeLeft + 229, kRowsEnd + 20), kLine),
         colorProbe("separator after the owner", QPoint(kTreeLeft + 359, kRowsEnd + 20), kLine),
         colorProbe("separator after the state", QPoint(kTreeLeft + 549, kRowsEnd + 20), kLine),
         colorProbe("fill below the rows", QPoint(kTreeLeft + 300, kRowsEnd + 40), kFill),
         colorProbe("no separator after the size", QPoint(kTreeRight, kRowsEnd + 20), kFill),
     }},
    {"social-members",
     membersPage,
     {
         colorProbe("bob's offline dot", QPoint(kMembersListLeft + 14, kMembersListTop + kMemberDotCentre),
                    QColor(64, 64, 64)),
         colorProbe("the list's fill below the rows", QPoint(kMembersListLeft + 100, kMembersListTop + 300), kFill),
         colorProbe("the column's fill right of the list", QPoint(kMembersLeft + 232, kMembersListTop + 300),
                    kFill),
         imageProbe("\"Project Comments\" whole: its last row",
                    QPoint(kMembersListLeft + 8, kCommentsButtonTop + kSlideButton - 2), "inspectorbutton.png",
                    QPoint(8, kSlideButton - 2)),
     }},
    {"social-dialog",
     dialogPage,
     {
         colorProbe("dialog frame", QPoint(kDialogLeft + 10, kDialogTop + 175), QColor(48, 55, 62)),
         colorProbe("dialog border", QPoint(kDialogLeft, kDialogTop + 120), QColor(107, 114, 122)),
         colorProbe("text field", QPoint(kDialogLeft + 300, kDialogTop + 150), QColor(204, 204, 204)),
         colorProbe("text field's border", QPoint(kDialogLeft + 20, kDialogTop + 120), QColor(107, 114, 122)),
         colorProbe("page around the frame", QPoint(kDialogLeft - 20, kDialogTop + 120), kFill),
     }},
    {"social-chat",
     chatPage,
     {
         colorProbe("own bubble", QPoint(kOwnBubbleLeft + 8, 4), QColor(47, 56, 65)),
         colorProbe("nothing of the own bubble left of its indent", QPoint(kOwnBubbleLeft - 1, 4), kFill),
         colorProbe("gap below the own bubble", QPoint(28, kOwnBubbleHeight + 2), kFill),
         colorProbe("bob's bubble", QPoint(8, kSecondBubbleTop + 3), QColor(47, 56, 65)),
         colorProbe("the editor's top line", QPoint(100, kEditorTop), QColor(200, 200, 200)),
         colorProbe("the editor", QPoint(100, kEditorTop + 40), kFill),
     }},
    {"social-buddies",
     buddiesPage,
     {
         // Opaque pixels of the two icons.
         imageProbe("bob's presence: offline", QPoint(kBuddyPresenceLeft + 4, kBuddyIconTop + 4), "buddyoffline.png", QPoint(4, 4)),
         imageProbe("bob's presence: offline", QPoint(kBuddyPresenceLeft + 11, kBuddyIconTop + 11), "buddyoffline.png", QPoint(11, 11)),
         imageProbe("bob's friendship", QPoint(kBuddyMarkLeft + 7, kBuddyIconTop + 4), "buddy.png", QPoint(7, 4)),
         imageProbe("bob's friendship", QPoint(kBuddyMarkLeft + 8, kBuddyIconTop + 5), "buddy.png", QPoint(8, 5)),
     }},
});


// The full-tab layout's social pages with alice logged in; the pages sit
// at (12, 51) in the window.
constexpr QPoint kSevenPage(12, 51);
constexpr int kSevenBuddiesTab = 2;
constexpr int kSevenChatTab = 3;
constexpr int kSevenMessagesTab = 4;
// The left column: the switch 38 below the page, the list 60 below it
// inside its one-pixel frame, rows 30 high.
constexpr QPoint kSevenSwitch = kSevenPage + QPoint(0, 38);
constexpr QPoint kSevenFirstRow = kSevenPage + QPoint(1, 60 + 1);
// The message log and the chat entries at (204, 81), 518 high with a
// 40-pixel field at the foot; the chat header at (204, 38).
constexpr QPoint kSevenLog = kSevenPage + QPoint(204, 81);
constexpr QPoint kSevenHeader = kSevenPage + QPoint(204, 38);

CovaBasePlugView* sevenTabView(int tab)
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
    auto* view = new CovaPlugView(nullptr, false);
    CovaBaseProcess* process = view->processObject();
    EXPECT_TRUE(process && logIn(process->client(), kAlice));
    view->tabStrip()->setCurrentIndex(tab);
    return view;
}

// Selects the row of that name in a list's table.
void selectRow(ZuGuiTableView* table, ZuTableModel* model, const QString& name)
{
    const QList<ZuTableItem*> rows = model->columnItems(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->text() == name) {
            table->selectionModel()->setCurrentIndex(model->index(i, 0), QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    ADD_FAILURE() << "no row " << name.toStdString();
}

// bob chosen among alice's buddies, a message from him in the log.
SnapshotScene sevenMessagesPage()
{
    CovaBasePlugView* view = sevenTabView(kSevenMessagesTab);
    SnapshotScene scene{view, [view] { delete view; }};
    auto* page = view->findChild<CovaMessageTabView*>();
    CloudSession* session = CloudSession::instance();
    ZuMediaProjectClient* client = view->processObject()->client();
    if (!page || !page->buddyList() || !session || !client) {
        ADD_FAILURE() << "no message page";
        return scene;
    }
    client->valueById(ZuMediaProjectClient::kBuddies)->setValue(0.34);
    selectRow(page->buddyList()->tableView(), page->buddyList()->model(), kBob);
    CloudMessage message;
    message.receiverId = session->userId(kAlice);
    message.senderId = session->userId(kBob);
    message.type = 1;
    message.text = QStringLiteral("Shall we meet at the studio? <b>Not bold</b>");
    session->service().store().queueMessage(message);
    // The client's own poll fetches it.
    CovaMessageView* log = page->messageView();
    if (!spinUntil([log] { return !log->log()->toPlainText().isEmpty(); }))
        ADD_FAILURE() << "no message in the log";
    page->messageView()->input()->setText(QStringLiteral("See you there"));
    return scene;
}

// alice's own buddies with bob, a mutual friend, chosen.
SnapshotScene sevenBuddiesPage()
{
    CovaBasePlugView* view = sevenTabView(kSevenBuddiesTab);
    SnapshotScene scene{view, [view] { delete view; }};
    auto* page = view->findChild<CovaBuddiesTabView*>();
    ZuMediaProjectClient* client = view->processObject()->client();
    if (!page || !page->buddyList() || !client) {
        ADD_FAILURE() << "no buddies page";
        return scene;
    }
    client->valueById(ZuMediaProjectClient::kBuddies)->setValue(0.34);
    selectRow(page->buddyList()->tableView(), page->buddyList()->model(), kBob);
    return scene;
}

// The rooms, alice's "Lobby" chosen with two lines.
SnapshotScene sevenChatPage()
{
    CloudSession* session = CloudSession::instance();
    static bool seeded = false;
    if (session && !seeded) {
        CloudStore& store = session->service().store();
        const qint64 lobby = store.addChat(QStringLiteral("Lobby"), 0, session->userId(kAlice));
        store.addChatLine(lobby, QStringLiteral("alice: Welcome to the lobby"));
        store.addChatLine(lobby, QStringLiteral("bob: <i>Thanks</i>, glad to be here"));
        store.addChat(QStringLiteral("Jam night"), 0, session->userId(kBob));
        seeded = true;
    }
    CovaBasePlugView* view = sevenTabView(kSevenChatTab);
    return {view, [view] { delete view; }};
}

// The switch stretches each frame of "tabSwitch.png" over its 20 pixels:
// 8 pixels down the tab shows the frame's row 8.
const SnapshotProbe kSevenChosenTab =
    imageProbe("chosen tab: lower frame", kSevenSwitch + QPoint(8, 8), "tabSwitch.png", QPoint(30, 20 + 8));
const SnapshotProbe kSevenOtherTab =
    imageProbe("other tab: upper frame", kSevenSwitch + QPoint(108, 8), "tabSwitch.png", QPoint(30, 8));
const SnapshotProbe kSevenSelection =
    colorProbe("list selection", kSevenFirstRow + QPoint(140, 15), QColor(8, 80, 208));
// rgba(0, 0, 0, 128) over the page's (37, 40, 45).
const SnapshotProbe kSevenInput =
    colorProbe("input field at the foot", kSevenLog + QPoint(400, 518 - 20), QColor(18, 20, 22));

const SnapshotRegistrar kSevenTabSocialPages({
    {"seven-messages", sevenMessagesPage, {kSevenChosenTab, kSevenOtherTab, kSevenSelection, kSevenInput}},
    {"seven-buddies",
     sevenBuddiesPage,
     {
         kSevenSelection,
         // The "buddies" panel's filmstrip at (0, 2) on its last frame: friends.
         imageProbe("friendship frame", kSevenPage + QPoint(18, 2 + 8), "buddystates.png", QPoint(18, 3 * 30 + 8)),
         imageProbe("friendship frame", kSevenPage + QPoint(14, 2 + 11), "buddystates.png",
                    QPoint(14, 3 * 30 + 11)),
     }},
    {"seven-chat",
     sevenChatPage,
     {
         kSevenChosenTab,
         kSevenOtherTab,
         kSevenSelection,
         kSevenInput,
         // rgba(0, 0, 0, 100) over the header's (46, 52, 59), right of "Chat".
         colorProbe("subject field", kSevenHeader + QPoint(764 / 2 + 4 + 300, 8), QColor(28, 32, 36)),
     }},
});

} // namespace
} // namespace orvanta::test
