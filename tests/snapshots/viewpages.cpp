// The view kit's pages: a list table, a tree and a column header, each
// built from the kit's models, item painter and header as the collaboration
// views use them; the project tree with an open project; and the editor's
// time ruler, channel strips and clip views.
#include "snapshots/snapshotpage.h"

#include "framework/imagepath.h"
#include "views/izuguiheaderviewclient.h"
#include "views/izuitemdelegateclient.h"
#include "views/izutablemodelclient.h"
#include "views/izutreemodelclient.h"
#include "views/zuguiheaderview.h"
#include "views/zuitemdelegate.h"
#include "views/zupalette.h"
#include "views/zutableitem.h"
#include "views/zutablemodel.h"
#include "views/zutreemodel.h"
#include "views/zutreemodelitem.h"
#include "views/zutreerootmodelitem.h"

#include "controls/zuguitableview.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "support/testnodes.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"
#include "views/zuslideviews.h"

#include "audio/files/zumediafile.h"
#include "audio/files/zumediaimage.h"
#include "audio/files/zumediapool.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zuapplication.h"
#include "media/zumediaclip.h"
#include "media/zumediaprojecthandler.h"
#include "midi/zumidievent.h"
#include "support/testwait.h"
#include "views/zuaudiotrackchannelview.h"
#include "views/zumediaclipview.h"
#include "views/zumediamixerchannelview.h"
#include "views/zumediamixerview.h"
#include "views/zumediaprojectview.h"
#include "views/zumediatrackview.h"
#include "views/zumediaworkspace.h"
#include "views/zumiditrackchannelview.h"
#include "views/zutimelinecursor.h"
#include "views/zutimelineview.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

namespace orvanta::test {
namespace {

// Builds the widgets for a set of snapshot scenes and lists, point by point, the colour or image
// pixel each must show. A page class sets up its whole state in its constructor; sceneOf pairs a
// new page with the function that deletes it, and the registrar at the end joins that to a scene
// name and its probes. Pages and probes share the same constants, so a layout change has to be
// made there to move both. Pages that move the process-wide transport reset it in their
// destructors, so a page must be deleted before the next one is built.
const QColor kPageColor(24, 26, 28);
const QColor kRowColor(36, 40, 44);
// Differs from the other rows' colour, so a margin probe that lands on the wrong row fails instead
// of matching by chance.
const QColor kLongRowColor(44, 36, 40);
constexpr int kPageWidth = 360;
// High enough for the tallest content, the tree's seven rows of 26 pixels (182), so no vertical
// scroll bar takes the right-edge pixels that the probes look at.
constexpr int kPageHeight = 220;
constexpr int kRowHeight = 30;
// On the 360-pixel page the margin starts at x 304, which is where tableProbes starts looking for
// stray text.
constexpr int kRightMargin = 56;
constexpr int kSelectedRow = 1;
constexpr int kLongRow = 3;
constexpr int kTreeRowHeight = 26;
constexpr int kHeaderHeight = 24;
constexpr int kSectionWidth = 120;
// One frame of the sort button image. The image stacks its frames, so the probes reach the lower
// one by adding this frame's height of 12 to the source y.
constexpr int kSortButtonWidth = 16;
constexpr int kSortButtonHeight = 12;
constexpr int kHeaderSections = 3;

// The pages' size and dark colours, which their views inherit.
void dressPage(QWidget* page)
{
    // The size has to come first: pageView copies the page's rectangle once and does not follow
    // later changes.
    page->setFixedSize(kPageWidth, kPageHeight);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kPageColor);
    palette.setColor(QPalette::Base, kPageColor);
    palette.setColor(QPalette::Button, kPageColor);
    page->setPalette(palette);
    // Makes the page fill itself with its Window colour even when it is shown as a child, where a
    // plain widget would leave its background to its parent.
    page->setAutoFillBackground(true);
    // The shell's application style sheet would otherwise give the views
    // the style's light base.
    page->setStyleSheet(QStringLiteral("QAbstractItemView { background-color: rgb(%1, %2, %3); border: none; }")
                            .arg(kPageColor.red())
                            .arg(kPageColor.green())
                            .arg(kPageColor.blue()));
}

// A frameless view over the whole page.
template <typename View>
View* pageView(QWidget* page)
{
    // The view is a child of the page and is deleted with it. Without a frame its first row starts
    // at y 0, so the probes can use row times row height with no offset; a one-pixel frame would
    // shift every position.
    auto* view = new View(page);
    view->setGeometry(page->rect());
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// The item painter with the collaboration lists' selection colour.
void paintItems(QAbstractItemView* view, IZuItemDelegateClient* client)
{
    // The client is the page itself, so the painter can put its questions about single rows to the
    // page that made the rows. The selection colour set here is the one the probes expect under a
    // selected row.
    auto* delegate = new ZuItemDelegate(view, client);
    delegate->setSelectionColor(ZuPalette::selectionSlate);
    view->setItemDelegate(delegate);
}

// A one-column list as the collaboration lists build it; the long row
// keeps a right margin free for its marks.
class KitTablePage : public QWidget, public IZuTableModelClient, public IZuItemDelegateClient
{
public:
    // Sets up the view first, then the model and painter, then the rows, and selects last because
    // a selection needs rows to exist.
    KitTablePage()
    {
        dressPage(this);
        m_view = pageView<ZuGuiTableView>(this);
        // A grid would take the last pixel line of each cell and show its own colour there instead
        // of the row's.
        m_view->setShowGrid(false);
        m_view->horizontalHeader()->hide();
        // The header sizes the column even while hidden. Stretching makes the single column span
        // all 360 pixels, so the long row's margin ends at the page's edge.
        m_view->horizontalHeader()->setStretchLastSection(true);
        m_view->verticalHeader()->hide();
        // Fixed mode keeps each row at the default 30 pixels whatever its text asks for; row 1
        // therefore covers y 30 to 59 and its middle is at y 45.
        m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The last argument is the number of columns, as the header page's use of it shows. The
        // page is passed for both of the other roles.
        m_model = new ZuTableModel(this, this, 1);
        paintItems(m_view, this);
        m_view->setModel(m_model);
        // The long text has to stay at index 3, which is kLongRow: the row's colour, its right
        // margin and its probes all go by that constant and not by the text.
        const char* names[] = {"alice", "bob", "carol",
                               "a name far too long for its row, shortened in the middle to fit", "dave"};
        // Ids are the row number plus one, so they run from 1 to 5 and none is 0. The loop takes
        // its length from the array, so a name can be added at the end without another change.
        for (int row = 0; row < int(std::size(names)); ++row) {
            auto* item = new ZuTableItem(m_model);
            item->setText(QLatin1String(names[row]));
            item->setId(row + 1);
            item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            item->setBackgroundColor(row == kLongRow ? kLongRowColor : kRowColor);
            item->setForegroundColor(ZuPalette::textWhite);
            m_model->addItem(item, 0);
        }
        // The selection is set in the model and in the view. The view's call needs the model
        // attached and the row present; before that there would be nothing to select.
        m_model->setSelectedRow(kSelectedRow);
        m_view->selectRow(kSelectedRow);
    }

    // Row 3 gets 56 pixels and the others none, so its text has to be shortened to end before x
    // 304.
    int rightMargin(const QModelIndex& index) override { return index.row() == kLongRow ? kRightMargin : 0; }

private:
    ZuGuiTableView* m_view = nullptr;
    ZuTableModel* m_model = nullptr;
};

// A tree of two top-level rows with children; one child is selected.
class KitTreePage : public QWidget, public IZuTreeModelClient, public IZuItemDelegateClient
{
public:
    // Fills the model before attaching it, then expands and selects, since both of these act on
    // the rows the view already knows.
    KitTreePage()
    {
        dressPage(this);
        m_view = pageView<QTreeView>(this);
        m_view->header()->hide();
        m_view->setIndentation(20);
        m_model = new ZuTreeModel(this, this, 1);
        paintItems(m_view, this);
        // A branch is its top row's text followed by up to three children, with a null ending a
        // shorter one. "Projects" uses all four places and has no null, so the loop below needs
        // its bound of 4 as well as the null test.
        const char* tree[][4] = {{"Projects", "Alpha", "Beta", "Gamma"}, {"Friends", "carol", "dave", nullptr}};
        for (const auto& branch : tree) {
            // The top row gets its children before it goes into the model, so the model receives
            // each branch complete.
            ZuTreeModelItem* top = makeItem(branch[0]);
            for (int i = 1; i < 4 && branch[i]; ++i)
                top->addChild(makeItem(branch[i]));
            m_model->addItem(top);
        }
        m_view->setModel(m_model);
        // The probes count visible rows, so the branches must be open: Projects is row 0, Alpha
        // row 1 and Beta row 2. Closed, row 2 would not exist.
        m_view->expandAll();
        // Row 1 under the first top-level row, which is Beta. The inner index call gives the
        // parent; without it the result would be the top-level row Friends.
        const QModelIndex beta = m_model->index(1, 0, m_model->index(0, 0));
        // The selection model comes with the view's model, so this has to follow setModel.
        m_view->selectionModel()->setCurrentIndex(beta, QItemSelectionModel::ClearAndSelect);
    }

private:
    // Makes a row for either level; whether it becomes a top row or a child depends only on what
    // the caller adds it to.
    ZuTreeModelItem* makeItem(const char* text)
    {
        auto* item = new ZuTreeModelItem(this);
        item->setText(QLatin1String(text));
        item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item->setBackgroundColor(kRowColor);
        item->setForegroundColor(ZuPalette::textWhite);
        // The tree has no row height setting here, so the 26 pixels come from this hint. The
        // probes multiply row numbers by the same constant.
        item->setSizeHint(QSize(kPageWidth, kTreeRowHeight));
        return item;
    }

    QTreeView* m_view = nullptr;
    ZuTreeModel* m_model = nullptr;
};

// A list with the kit's column header: sort buttons on the first two
// sections, all in state 0.
class KitHeaderPage : public QWidget, public IZuTableModelClient, public IZuGuiHeaderViewClient
{
public:
    // Replaces the table's own horizontal header with the kit's, and sizes the sections only after
    // the model has supplied them.
    KitHeaderPage()
    {
        dressPage(this);
        m_view = pageView<ZuGuiTableView>(this);
        // A visible row header would push section 0 to the right, while the probes expect it to
        // start at x 0.
        m_view->verticalHeader()->hide();
        m_model = new ZuTableModel(this, this, kHeaderSections);
        const char* titles[] = {"Name", "Owner", "Size"};
        // Neighbouring sections get different colours, so a section drawn too wide or too narrow
        // shows at its border.
        const QColor colors[] = {ZuPalette::darkGrey, ZuPalette::charcoal, ZuPalette::darkGrey};
        // Both arrays are read by section number without a check, so they need at least
        // kHeaderSections entries.
        for (int i = 0; i < kHeaderSections; ++i) {
            m_model->setColumnTitle(i, QLatin1String(titles[i]));
            m_model->setColumnColor(i, colors[i]);
        }
        auto* header = new ZuGuiHeaderView(Qt::Horizontal, m_view);
        // Passes on the page's dark colours. The probes expect the page colour in the header's two
        // open corners, at (0, 0) and (359, 0).
        header->setPalette(palette());
        header->setTextColor(ZuPalette::textWhite);
        header->setLineColor(ZuPalette::lineGrey);
        // The whole image goes in at once and the header picks a frame by sort state; for state 0
        // the probes expect the lower frame.
        header->setSortButtonsPixmap(imagePath(QStringLiteral("sortbuttons.png")));
        header->setClient(this);
        header->setFixedHeight(kHeaderHeight);
        header->setStretchLastSection(true);
        // The table takes ownership of the header and drops the one it had, so the page keeps no
        // pointer to it.
        m_view->setHorizontalHeader(header);
        // The header has no sections until the table has a model, and resizing a section that does
        // not exist does nothing, so the widths are set after this. Three sections of 120 fill the
        // 360 pixels exactly.
        m_view->setModel(m_model);
        for (int i = 0; i < kHeaderSections; ++i)
            header->resizeSection(i, kSectionWidth);
    }

    // The cast turns a negative index such as -1 into a very large number, so one comparison
    // rejects it along with sections 2 and above.
    bool hasSortButton(int logicalIndex) override { return unsigned(logicalIndex) < 2; }
    int sortState(int) override { return 0; }

private:
    ZuGuiTableView* m_view = nullptr;
    ZuTableModel* m_model = nullptr;
};


// The project tree as the project browser dresses it: alice's private and
// shared projects and bob's, the private one open with an audio and a MIDI
// track after an undo point.
const QColor kTreeFill(37, 40, 45);
// In the three pairs the end colour is the start with 30 taken from green and blue and red left
// alone: (13, 219, 216) becomes (13, 189, 186). A changed start needs its end changed to match.
const QColor kPrivateStart(13, 219, 216);
const QColor kPrivateEnd(13, 189, 186);
const QColor kSharedStart(230, 119, 242);
const QColor kSharedEnd(230, 89, 212);
const QColor kFriendsStart(207, 142, 44);
const QColor kFriendsEnd(207, 112, 14);
constexpr int kTreeWidth = 725;
constexpr int kTreeHeight = 540;
constexpr int kTreeHeaderHeight = 30;
constexpr int kProjectRowHeight = 40;
constexpr int kTrackRowHeight = 26;
// Project rows: "Band" (shared), "Jam" (bob's, in the cloud), "Song"
// (private, open, with two tracks).
constexpr int kBandTop = kTreeHeaderHeight;
// The rows start at y 30, 70 and 110. They follow the order in which the constructor adds the
// projects, so reordering those calls means reordering these constants.
constexpr int kJamTop = kBandTop + kProjectRowHeight;
constexpr int kSongTop = kJamTop + kProjectRowHeight;
// The open project's two track rows count here: 110 + 40 + 52 gives y 202, the first line below
// the rows, from which the separator and fill probes are measured.
constexpr int kRowsEnd = kSongTop + kProjectRowHeight + 2 * kTrackRowHeight;
// The 24-pixel project images one and a half widths left of the name
// cell's end (x 229), centred; the 16-pixel state frames at the State
// column's right end (x 549).
constexpr int kProjectImageLeft = 230 - 36;
// Room for two 16-pixel frames and 3 pixels of space before the column's end, which puts the image
// at x 514.
constexpr int kUploadLeft = 549 - 2 * 16 - 3;
// Centres a 16-pixel frame in a 40-pixel row, 12 pixels below the row's top.
constexpr int kStateTop = kProjectRowHeight / 2 - 8;

// Holds the tree and the project it has open. The tree is given a plain pointer to that project,
// so it must go first when the page is deleted.
class ProjectTreePage : public QWidget
{
public:
    // Dresses the empty tree, adds the three closed projects, then opens "Song" and changes it, so
    // that the tree shows an open project with an edit in it.
    ProjectTreePage()
    {
        setFixedSize(kTreeWidth, kTreeHeight);
        auto* header = new ZuGuiHeaderView(Qt::Horizontal, this);
        header->setTextColor(QColor(177, 177, 177));
        header->setLineColor(ZuPalette::lineGrey);
        header->setStretchLastSection(true);
        header->setFixedHeight(kTreeHeaderHeight);
        m_tree = new ZuMediaProjectTreeView(this, header);
        // The fill repeats kTreeFill as text, and the two must stay equal for the fill probes to
        // hold. The transparent selection leaves the selected row to the colour given to
        // setSelectionColor.
        m_tree->setStyleSheet(QStringLiteral("ZuMediaProjectTreeView {background-color: rgb(37, 40, 45); "
                                             "selection-background-color: transparent; border: none;}"));
        m_tree->setFrameShape(QFrame::NoFrame);
        // These two heights are the ones from which the row positions above are computed, so both
        // sides have to use the same constants.
        m_tree->setProjectRowHeight(kProjectRowHeight);
        m_tree->setTrackRowHeight(kTrackRowHeight);
        m_tree->setSelectionColor(ZuPalette::selectionSlate);
        m_tree->setTextColor(QColor(240, 240, 240));
        m_tree->setBackgroundColor(ZuPalette::lineGrey);
        m_tree->setLineColor(ZuPalette::lineGrey);
        m_tree->setBranchPixmaps(imagePath(QStringLiteral("branchclosed.png")),
                                 imagePath(QStringLiteral("branchopen.png")));
        m_tree->setMessagePixmap(imagePath(QStringLiteral("messagereceivedsmall.png")));
        m_tree->setCloudPixmap(imagePath(QStringLiteral("cloudicon.png")));
        m_tree->setLocalPixmap(imagePath(QStringLiteral("houseicon.png")));
        m_tree->setCloudDownPixmap(imagePath(QStringLiteral("clouddown.png")));
        m_tree->setCloudUpPixmap(imagePath(QStringLiteral("cloudup.png")));
        m_tree->setCheckBoxPixmap(imagePath(QStringLiteral("checkbox.png")));
        m_tree->setGeometry(rect());
        if (QHeaderView* own = m_tree->header())
            own->setStyleSheet(QStringLiteral("QHeaderView { background: transparent;border: 0px solid transparent; "
                                              "border-radius: 0px;}"));

        addRow("Band", 2, "alice", false, kSharedStart, kSharedEnd)->setShared(true);
        // The only row in the cloud and the only one of another user, so its probes look for the
        // cloud image and the friends' colours.
        addRow("Jam", 3, "bob", true, kFriendsStart, kFriendsEnd);
        addRow("Song", 1, "alice", false, kPrivateStart, kPrivateEnd);
        // The name, owner and id 1 repeat those of the "Song" row, so the row and the open project
        // describe the same thing. The current user is the owner, which makes it a project of the
        // user's own.
        m_song.reset(new ZuMediaProject);
        m_song->setName(QStringLiteral("Song"));
        m_song->setOwner(QStringLiteral("alice"));
        m_song->setCurrentUserName(QStringLiteral("alice"));
        m_song->setProjectId(1);
        ZuMediaTrack* drums = m_song->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 11);
        drums->setName(QStringLiteral("Drums"));
        drums->setColor(QColor(200, 80, 60));
        ZuMediaTrack* keys = m_song->rootNode()->createSubTrack(ZuMediaTrack::kMidi, nullptr, 12);
        keys->setName(QStringLiteral("Keys"));
        keys->setColor(QColor(60, 140, 200));
        // The undo point is added after the tree has the project, so it arrives as a change to an
        // open project. The probes then expect the lower frame of the upload image on this row and
        // the upper one on "Band", which is not open.
        m_tree->setMediaProject(m_song.get());
        m_song->addUndoPoint(QStringLiteral("Edit"));
    }

    ~ProjectTreePage() override
    {
        // Members are destroyed before the base class deletes child widgets. Left to that, the
        // tree would still hold its pointer when the project was already gone.
        delete m_tree;
    }

private:
    // Adds one project row and returns it, so a caller can set more on it, as "Band" does with its
    // shared flag. The size text is the same for all of them.
    ZuMediaProjectTreeItem* addRow(const char* name, qint64 id, const char* owner, bool cloud,
                                   const QColor& start, const QColor& end)
    {
        ZuMediaProjectProperties record(id, QLatin1String(owner), QString(), 0, QLatin1String(name), QString());
        // The flag is turned round on the way: a project that is in the cloud is passed on as not
        // local. "Jam" therefore arrives with false, "Band" and "Song" with true.
        ZuMediaProjectTreeItem* row = m_tree->addProjectItem(&record, !cloud);
        row->setHighlightColors(start, end);
        row->setSizeText(QStringLiteral("1.20 MB"));
        return row;
    }

    ZuMediaProjectTreeView* m_tree = nullptr;
    NodePtr<ZuMediaProject> m_song;
};


// The editor's pages share the process-wide transport: each puts back what
// it changed.
const QColor kEditorPageColor(30, 32, 34);
// At 12 pixels per second the markers at 10 and 20 s fall on x 120 and 240 and the play position
// at 5 s on x 60. The ruler probes use these numbers directly, so they change with the times
// below.
constexpr int kRulerWidth = 600;
constexpr int kRulerHeight = 40;
constexpr int kRulerPageHeight = 100;
constexpr double kRulerMarker1 = 10.0;
constexpr double kRulerMarker2 = 20.0;
constexpr double kRulerPosition = 5.0;

// Unlike dressPage, this sets only the Window colour and no style sheet, so the editor's views
// keep their own Base and Button colours.
void darkPage(QWidget* page, int width, int height)
{
    page->setFixedSize(width, height);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kEditorPageColor);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
}

// The ruler at xZoom 12 in bars, the cycle from 10 s to 20 s, the play
// position at 5 s, and the play cursor below it.
class EditorRulerPage : public QWidget
{
public:
    // Sets the transport first and creates the ruler and cursor after it, so both start from the
    // wanted state.
    EditorRulerPage()
    {
        darkPage(this, kRulerWidth, kRulerPageHeight);
        ZuTransport* transport = ZuTransport::instance();
        // Both markers are read before either is written, since the destructor needs the values
        // from before this page.
        m_marker1 = transport->marker(1);
        m_marker2 = transport->marker(2);
        transport->valueById(ZuTransport::Marker1Id)->setValue(kRulerMarker1);
        transport->valueById(ZuTransport::Marker2Id)->setValue(kRulerMarker2);
        transport->locate(kRulerPosition);
        m_ruler = new ZuTimelineView(this, nullptr);
        m_ruler->setGeometry(0, 0, kRulerWidth, kRulerHeight);
        auto* cursor = new ZuTimelineCursor(m_ruler, 0, this, nullptr);
        // The cursor covers y 40 to 99, directly below the ruler, so the probe at y 60 sees the
        // cursor and not the ruler's own play mark.
        cursor->setTop(kRulerHeight);
        cursor->setFixedHeight(kRulerPageHeight - kRulerHeight);
        cursor->update();
    }

    ~EditorRulerPage() override
    {
        // The ruler goes before the transport is changed back, so it has no part in those changes.
        delete m_ruler;
        ZuTransport* transport = ZuTransport::instance();
        // The position returns to 0, while the markers get back the values saved in the
        // constructor.
        transport->locate(0.0);
        transport->valueById(ZuTransport::Marker2Id)->setValue(m_marker2);
        transport->valueById(ZuTransport::Marker1Id)->setValue(m_marker1);
    }

private:
    ZuTimelineView* m_ruler = nullptr;
    // The transport's markers from before the page was built, kept for the destructor.
    double m_marker1 = 0.0;
    double m_marker2 = 0.0;
};

// The main views' application while a page lives: names the bundled skin.
class SkinApplication : public ZuApplication
{
public:
    // Answers only the "Skin" request itself, with a path into the compiled-in resources; other
    // names get the base class's answer. This keeps the pictures independent of the skin set on
    // the machine.
    QString pathFor(const QString& name, const QString& text) override
    {
        return name == QLatin1String("Skin") ? QStringLiteral(":/images/loxskin1.xml")
                                             : ZuApplication::pathFor(name, text);
    }
};

constexpr int kStripWidth = 248;
constexpr int kStripHeight = 60;
constexpr int kStripGap = 2;
// Three strips and two gaps make 184 pixels, with the strips at y 0, 62 and 124. No gap follows
// the last one.
constexpr int kStripsHeight = 3 * kStripHeight + 2 * kStripGap;

// An audio strip, the same selected, and a selected MIDI strip, 248 x 60
// each, as the track list stacks them.
class EditorStripsPage : public QWidget
{
public:
    // Names and selects the tracks before the strips are built, so each strip is created on a
    // track in its final state.
    EditorStripsPage()
        : m_project(new ZuMediaProject)
    {
        darkPage(this, kStripWidth, kStripsHeight);
        ZuMediaTrack* root = m_project->rootNode();
        ZuMediaTrack* drums = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 21);
        ZuMediaTrack* bass = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 22);
        ZuMediaTrack* keys = root->createSubTrack(ZuMediaTrack::kMidi, nullptr, 23);
        drums->setName(QStringLiteral("Drums"));
        bass->setName(QStringLiteral("Bass"));
        keys->setName(QStringLiteral("Keys"));
        // "Drums" stays unselected, so the first two strips show the same kind of strip in both
        // states and can be compared.
        bass->setSelected(true);
        keys->setSelected(true);
        // A strip takes the channel of its track's own kind, so the first two must be built on
        // audio tracks and the third on a MIDI track.
        QWidget* strips[] = {new ZuAudioTrackChannelView(drums->audioTrackChannel(), this),
                             new ZuAudioTrackChannelView(bass->audioTrackChannel(), this),
                             new ZuMidiTrackChannelView(keys->midiTrackChannel(), this)};
        for (int i = 0; i < 3; ++i)
            strips[i]->setGeometry(0, i * (kStripHeight + kStripGap), kStripWidth, kStripHeight);
    }

    ~EditorStripsPage() override
    {
        // The strips were given channels of the project's tracks, so they go before m_project
        // does. findChildren returns a separate list, so deleting children does not disturb the
        // loop.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
    }

private:
    // Declared before the project, so it is created first and destroyed last, and is there for the
    // whole life of the project and of the strips.
    SkinApplication m_application;
    NodePtr<ZuMediaProject> m_project;
};

constexpr int kClipsWidth = 600;
constexpr int kClipLaneHeight = 40;
constexpr int kMidiLaneHeight = 80;
constexpr int kLaneGap = 3;
constexpr int kClipsHeight = kClipLaneHeight + kLaneGap + kMidiLaneHeight;
// Pixels per second. Half a second is 20 pixels, and a one-second fade is 40.
constexpr double kClipsZoom = 40.0;
constexpr double kClipsLaneRows = 500.0;
const QColor kAudioClipColor(90, 200, 255);
const QColor kMidiClipColor(255, 160, 40);
const QColor kLaneColor(0x50, 0x70, 0x90);
// The audio clip from 0.5 s for 5 s (x 20 to 220) with 1-s fades; the MIDI
// clip from 0.5 s for 3 s (x 20 to 140).
constexpr double kClipStart = 0.5;
constexpr int kClipLeft = 20;
constexpr int kAudioClipRight = 220;

// The lower body shade of a waveform as its 16-bit section pictures keep it.
QColor waveformShade(const QColor& color)
{
    // A factor below 100 makes lighter() darken: 85 keeps 85 per cent of the brightness.
    constexpr int kLowerBodyShade = 85;
    // Writing to a 16-bit pixel and reading it back loses the low bits just as the section
    // pictures do. A red of 76, for example, keeps only its upper five bits and comes back as 74,
    // so comparing with the full colour would fail.
    QImage pixel(1, 1, QImage::Format_RGB16);
    pixel.fill(color.lighter(kLowerBodyShade));
    return pixel.pixelColor(0, 0);
}

// A selected audio clip with fades over its waveform on one lane, and a
// MIDI clip's notes on the other, at 40 pixels per second and 500-pixel
// note rows (only the top notes show in the 80-pixel lane).
class EditorClipsPage : public QWidget
{
public:
    // Writes the sound file, sets the zoom, fills the two tracks and builds their lanes. It waits
    // for the waveform last, because that needs the finished clip view.
    EditorClipsPage()
        : m_project(new ZuMediaProject)
    {
        darkPage(this, kClipsWidth, kClipsHeight);
        const QString wave = m_dir.filePath(QStringLiteral("tone.wav"));
        // The tone lasts 8 s and the clip shows 5, so the waveform reaches the clip's end with
        // sound to spare.
        writeSineWave(wave, 8.0, 440.0);
        // Created without a parent and never placed on the page: it only supplies the zoom to the
        // workspace and the clip views. The destructor has to delete it by hand.
        m_ruler = new ZuTimelineView(nullptr, nullptr);
        m_ruler->xZoomValue()->setValue(kClipsZoom);
        m_ruler->yZoomValue()->setValue(kClipsLaneRows);
        auto* workspace = new ZuMediaWorkspace(nullptr, m_ruler, nullptr, this, nullptr);
        workspace->setGeometry(rect());
        ZuMediaTrack* root = m_project->rootNode();
        ZuMediaTrack* audio = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 31);
        ZuMediaTrack* midi = root->createSubTrack(ZuMediaTrack::kMidi, nullptr, 32);

        ZuMediaClip* clip = audio->createClip(ZuMediaFile::kAudio);
        clip->setMediaFile(wave);
        clip->setTimes(kClipStart, 5.0, 0.0);
        // At 40 pixels per second each fade is 40 pixels wide. The probes look for the handles at
        // x 62 and x 176, just inside the ends of the two fades.
        clip->setFadeIn(1.0);
        clip->setFadeOut(1.0);
        clip->setColor(kAudioClipColor);
        clip->setName(QStringLiteral("Tone"));
        // Selection gives the clip its red lines at both ends, which two of the probes look for.
        clip->setSelected(true);

        ZuMediaClip* riff = midi->createClip(ZuMediaFile::kMidi);
        riff->setTimes(kClipStart, 3.0, 0.0);
        riff->setColor(kMidiClipColor);
        riff->setName(QStringLiteral("Riff"));
        // Note number and the start and end in seconds from the clip's start. The first note, from
        // 0 to 1 s, covers x 20 to 60, and its probe is in the middle at x 40.
        const struct
        {
            int number;
            double on, off;
        } notes[] = {{124, 0.0, 1.0}, {118, 1.0, 2.0}, {112, 1.5, 3.0}};
        for (const auto& n : notes) {
            // 0x90 and 0x80 are MIDI's note-on and note-off on the first channel. The events go in
            // note by note and not in order of time: the second note's end at 2.0 s comes before
            // the third note's start at 1.5 s.
            riff->addMidiEvent(ZuMidiEvent(0x90, n.number, 100, n.on, 0));
            riff->addMidiEvent(ZuMidiEvent(0x80, n.number, 0, n.off, 0));
        }

        // waitForWaveform paints through m_audioView, so the view has to be stored before that
        // call. The MIDI lane starts at y 43, after the audio lane and the gap.
        m_audioView = addLane(workspace, clip, 0, kClipLaneHeight);
        addLane(workspace, riff, kClipLaneHeight + kLaneGap, kMidiLaneHeight);
        waitForWaveform(clip);
    }

    ~EditorClipsPage() override
    {
        // Deletes the workspace with its lanes and clip views. They were given the ruler and clips
        // of the project, so both have to outlive them; the ruler follows next and the project
        // when the members go.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        delete m_ruler;
    }

private:
    // Puts a coloured lane on the workspace and the clip's view on that lane. Only the lane has a
    // parent passed in as such by the caller; the view belongs to the lane and is deleted with it.
    ZuMediaClipView* addLane(QWidget* workspace, ZuMediaClip* clip, int top, int height)
    {
        auto* lane = new QWidget(workspace);
        lane->setGeometry(0, top, kClipsWidth, height);
        QPalette palette = lane->palette();
        palette.setColor(QPalette::Window, kLaneColor);
        lane->setPalette(palette);
        lane->setAutoFillBackground(true);
        return new ZuMediaClipView(clip, lane, clip, m_ruler);
    }

    // The first paint starts the waveform's sections; the page is grabbed
    // once they have drawn.
    void waitForWaveform(ZuMediaClip* clip)
    {
        ZuMediaPool* pool = ZuMediaPool::instance();
        // Without a pool, or without an image for this file, there is nothing to wait for and the
        // page is left as it is.
        ZuMediaImage* image = pool ? pool->audioImage(clip->mediaFileObject()) : nullptr;
        if (!image)
            return;
        bool changed = false;
        // Connected before the first paint, so a change that comes at once is not missed. The
        // lambda holds a reference to a local variable and must be disconnected before this method
        // returns.
        QObject::connect(image, &ZuMediaImage::imageChanged, m_audioView, [&changed] { changed = true; });
        // The picture itself is thrown away; only the painting that grab() forces is wanted.
        m_audioView->grab();
        // Both conditions are needed: one change can be reported while other sections are still
        // being drawn, and an image that has not begun is not busy either.
        spinUntil([&] { return changed && !image->isBusy(); });
        // With no slot named, this cuts every connection from the signal to the view, the view's
        // own included. The next line restores that one, so later changes still reach the view.
        QObject::disconnect(image, &ZuMediaImage::imageChanged, m_audioView, nullptr);
        m_audioView->connect(image, &ZuMediaImage::imageChanged, m_audioView, &ZuMediaClipView::imageChanged);
    }

    // Removes the sound file when destroyed. As the first member it is destroyed last, after the
    // project whose clip uses the file.
    QTemporaryDir m_dir;
    NodePtr<ZuMediaProject> m_project;
    ZuTimelineView* m_ruler = nullptr;
    ZuMediaClipView* m_audioView = nullptr;
};

// The editor page as the workspace tab shows it (968 x 616, the tab's ruler
// colours) over a generated project: audio, MIDI, a folder with a video
// track, another user's hidden track and audio below it; the play cursor
// at 4 s and a drop indicator on the last lane.
constexpr int kEditorWidth = 968;
constexpr int kEditorHeight = 616;
constexpr int kEditorHeaderPane = 248;
// Pixels per second, from which the probes' offsets follow: the play cursor at 4 s is 96 pixels
// into the canvas, the drop indicator at 10 s is 240, and the clips starting at 1 and 2 s are at
// 24 and 48.
constexpr double kEditorZoom = 24.0;
constexpr double kEditorRowHeight = 60.0;
constexpr double kEditorPosition = 4.0;
constexpr double kEditorDropTime = 10.0;
// A row's height and the 3-pixel gap below it, so the next row starts 63 pixels further down.
constexpr int kEditorRow = 60 + 3;
constexpr int kEditorFolderRow = 30 + 3;
// Rows from the top of the canvas: audio, MIDI, folder, video, (hidden), audio.
constexpr int kEditorFolderTop = 2 * kEditorRow;
// Counts the video row and the hidden track's row as full rows, since a hidden track still keeps
// its place: 126 + 33 + 126 gives 285.
constexpr int kEditorLastTop = 2 * kEditorRow + kEditorFolderRow + 2 * kEditorRow;
// Where the canvas starts on the page: below the 40-pixel band and right of
// the header pane (which ends in its frame), the 5-pixel handle and the
// canvas area's frame.
constexpr int kEditorCanvasTop = 40 + 1;
// Works out at x 253. Times on the canvas are added to this to get a position on the page.
constexpr int kEditorCanvasLeft = kEditorHeaderPane - 1 + 5 + 1;
const QColor kEditorTick(QStringLiteral("#24e6ff"));
const QColor kEditorMarker(QStringLiteral("#143f3f"));
const QColor kEditorBackground(QStringLiteral("#143f3f"));

// The editor pages' project: audio, MIDI, a folder with a video track,
// another user's hidden track and audio below it; a clip on each of the
// first two tracks.
void fillEditorProject(ZuMediaProject* project)
{
    // Being "bob" makes the track owned by "anna" below another user's.
    project->setCurrentUserName(QStringLiteral("bob"));
    // The zoom is stored in the project, and both callers fill the project before they build the
    // view on it.
    project->setXZoom(kEditorZoom);
    project->setYZoom(kEditorRowHeight);
    ZuMediaTrack* root = project->rootNode();
    ZuMediaTrack* drums = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 41);
    ZuMediaTrack* keys = root->createSubTrack(ZuMediaTrack::kMidi, nullptr, 42);
    ZuMediaTrack* band = root->createSubTrack(ZuMediaTrack::kFolder, nullptr, 43);
    band->createSubTrack(ZuMediaTrack::kVideo, nullptr, 44);
    ZuMediaTrack* hidden = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 45);
    hidden->setOwner(QStringLiteral("anna"));
    hidden->setVisible(false);
    ZuMediaTrack* bass = root->createSubTrack(ZuMediaTrack::kAudio, nullptr, 46);
    drums->setName(QStringLiteral("Drums"));
    keys->setName(QStringLiteral("Keys"));
    band->setName(QStringLiteral("Band"));
    bass->setName(QStringLiteral("Bass"));

    // A MIDI clip, although it lies on an audio track. It needs no sound file, so these pages have
    // no waveform to wait for.
    ZuMediaClip* beat = drums->createClip(ZuMediaFile::kMidi);
    beat->setTimes(1.0, 6.0, 0.0);
    beat->setColor(kAudioClipColor);
    beat->setName(QStringLiteral("Beat"));
    ZuMediaClip* riff = keys->createClip(ZuMediaFile::kMidi);
    riff->setTimes(2.0, 8.0, 0.0);
    riff->setColor(kMidiClipColor);
    riff->setName(QStringLiteral("Riff"));
    // Runs after the clips have their final times, from which the length has to be taken. Only
    // these two tracks have clips.
    for (ZuMediaTrack* track : {drums, keys})
        track->updateLength();
}

// The editor page at the tab's place and colours, inside the page.
ZuMediaProjectView* editorView(ZuMediaProject* project, QWidget* page, int height)
{
    // Set before the view exists, so the play cursor starts at 4 s. The pages that call this put
    // the position back to 0 in their destructors.
    ZuTransport::instance()->locate(kEditorPosition);
    auto* view = new ZuMediaProjectView(project, page, nullptr);
    view->setFixedSize(kEditorWidth, height);
    view->setTimelineColors(kEditorTick, kEditorMarker, kEditorBackground);
    // The header pane gets 248 pixels and the canvas side the other 720.
    view->splitter()->setSizes({kEditorHeaderPane, kEditorWidth - kEditorHeaderPane});
    // setSizes does not send the splitter's moved signal, so the view is told by hand that handle
    // 1 is now at 248.
    view->splitterMoved(kEditorHeaderPane, 1);
    return view;
}

// The application, the project and the view depend on each other in that order. The members are
// declared in that order too, and the view, a plain pointer, is deleted in the destructor's body
// before the rest.
class EditorWorkspacePage : public QWidget
{
public:
    EditorWorkspacePage()
        : m_project(new ZuMediaProject)
    {
        darkPage(this, kEditorWidth, kEditorHeight);
        fillEditorProject(m_project.get());
        m_view = editorView(m_project.get(), this, kEditorHeight);
        ZuMediaWorkspace* workspace = m_view->workspace();
        // The last lane is that of "Bass", the track below the hidden one. If there are no lanes,
        // the indicator is left out.
        const QList<ZuMediaTrackView*> lanes = workspace->lanes();
        ZuMediaTrackView* last = lanes.isEmpty() ? nullptr : lanes.last();
        if (last)
            workspace->showDropIndicator(kEditorDropTime, last->y() + last->height() / 2);
    }

    ~EditorWorkspacePage() override
    {
        // The view goes before the transport moves, so it does not follow the jump to 0, and
        // before the project it was built on.
        delete m_view;
        ZuTransport::instance()->locate(0.0);
    }

private:
    SkinApplication m_application;
    NodePtr<ZuMediaProject> m_project;
    ZuMediaProjectView* m_view = nullptr;
};

// The workspace tab with "Mixer" on: the editor page above, the mixer
// below, each half the page as the tab places them; the two clips selected
// by a rubber band drawn over both, and "Select" on in the second strip.
constexpr int kMixerTop = kEditorHeight / 2;
// Index of the second strip, the one the probes expect with its on frame while its neighbours show
// the off frame.
constexpr int kMixerSelected = 1;

// Places two views of one project one above the other and then works the upper one with mouse
// events, as a user would, instead of selecting the clips directly.
class EditorMixerPage : public QWidget
{
public:
    // The order matters at the end: the band needs the finished view with its lanes and an
    // existing handler before the first mouse event is sent.
    EditorMixerPage()
        : m_project(new ZuMediaProject)
    {
        darkPage(this, kEditorWidth, kEditorHeight);
        fillEditorProject(m_project.get());
        m_view = editorView(m_project.get(), this, kMixerTop);
        m_mixer = new ZuMediaMixerView(m_project.get(), this, nullptr);
        m_mixer->setFixedSize(kEditorWidth, kEditorHeight - kMixerTop);
        m_mixer->move(0, kMixerTop);
        // Leaves the area beside the strips to the page, whose colour is expected at x 200, to the
        // right of the third strip.
        m_mixer->setStyleSheet(QStringLiteral("background:transparent;"));
        const QList<ZuMediaMixerChannelView*> strips = m_mixer->strips();
        // With too few strips nothing is switched on, and the probe of the second strip's on frame
        // then fails instead of the index going out of range.
        if (strips.size() > kMixerSelected)
            strips[kMixerSelected]->channel()->valueByName(QStringLiteral("Select"))->setValue(1.0);

        // The rubber band is the pointer tool's, which the handler holds.
        if (!ZuMediaProjectHandler::instance())
            m_handler = std::make_unique<ZuMediaProjectHandler>(nullptr, nullptr);
        ZuMediaWorkspace* workspace = m_view->workspace();
        // x 12 lies before the first clip, which starts at x 24, so the press hits empty canvas
        // and not a clip.
        const QPoint from(int(0.5 * kEditorZoom), 5);
        // x 72 and y 83 lie past both clips' left ends, at 24 and 48, and 20 pixels into the
        // second row. The band covers only part of each clip, which is enough to select it.
        const QPoint to(int(3.0 * kEditorZoom), kEditorRow + 20);
        mouse(workspace, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(workspace, QEvent::MouseMove, to, Qt::LeftButton);
        // The third argument of the event is the button that changed and the fourth those still
        // held, so a release is sent with none held.
        mouse(workspace, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    ~EditorMixerPage() override
    {
        // The views go first, then the handler whose tool worked on them, and the project last,
        // when the members are destroyed.
        delete m_mixer;
        delete m_view;
        m_handler.reset();
        ZuTransport::instance()->locate(0.0);
    }

private:
    // Sends one left-button event to a point in the widget's own coordinates. sendEvent delivers
    // at once and does not take over the event, so it can live on the stack, and the selection is
    // complete when the constructor returns.
    static void mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    SkinApplication m_application;
    NodePtr<ZuMediaProject> m_project;
    ZuMediaProjectView* m_view = nullptr;
    ZuMediaMixerView* m_mixer = nullptr;
    // Empty when a handler already existed; the page then uses that one and must not delete it.
    std::unique_ptr<ZuMediaProjectHandler> m_handler;
};

// An accordion of three pages with its middle page open.
constexpr int kSlidesWidth = 235;
constexpr int kSlidesHeight = 600;
constexpr int kOpenPageHeight = 448;
// The slide buttons' image frame height, and where the column puts them.
constexpr int kSlideButton = 22;
// The column leaves 5 pixels above, between and beside its parts, so the second button is at y 32.
constexpr int kSlideButton2Top = 5 + kSlideButton + 5;
constexpr int kSlidePageTop = kSlideButton2Top + kSlideButton + 5;
// The open page starts at y 59 and is 448 high, which puts the third button at y 512 and leaves
// free fill below it on the 600-pixel column.
constexpr int kSlideButton3Top = kSlidePageTop + kOpenPageHeight + 5;
const QColor kSlidesFill(37, 40, 45);
const QColor kOpenPageColor(60, 120, 90);

// The page is the accordion itself and not a widget around it, so the probes' positions are the
// column's own.
class KitSlidesPage : public ZuSlideViews
{
public:
    // Adds the three pages in order and opens the middle one once all are there, so there is a
    // closed button on either side of it.
    KitSlidesPage()
        : ZuSlideViews(nullptr)
    {
        setFixedSize(kSlidesWidth, kSlidesHeight);
        // Style sheets pass down to child widgets, so each page below gets a sheet of its own;
        // otherwise it would take this fill. The colour must stay equal to kSlidesFill.
        setStyleSheet(QStringLiteral("background-color: rgb(37, 40, 45);"));
        const char* titles[] = {"Information", "Shared Projects", "Messages"};
        QList<QWidget*> pages;
        for (const char* title : titles) {
            auto* page = new QWidget(this);
            // Ten pixels narrower than the column, for its 5-pixel margin on either side.
            page->resize(kSlidesWidth - 10, kOpenPageHeight);
            page->setStyleSheet(QStringLiteral("background-color: rgb(60, 120, 90);"));
            // Has the page draw the background its style sheet names. The open page's probes
            // compare it with kOpenPageColor, so the two colours must match.
            page->setAttribute(Qt::WA_StyledBackground);
            addView(QLatin1String(title), page, imagePath(QStringLiteral("inspectorbutton.png")), QFont());
            pages.append(page);
        }
        showView(pages[1]);
    }
};

// Builds a page and hands it over with the function that deletes it; nothing else owns the page.
// The table below stores this function without calling it, so no widget is created while the
// program's globals are still being set up, when no QApplication exists yet.
template <typename Page>
SnapshotScene sceneOf()
{
    auto* page = new Page;
    return {page, [page] { delete page; }};
}

// Points across the long row's right margin, at its text's height.
std::vector<SnapshotProbe> tableProbes()
{
    const int mid = kRowHeight / 2;
    std::vector<SnapshotProbe> probes{
        colorProbe("selected cell", QPoint(kPageWidth - 10, kSelectedRow * kRowHeight + mid), ZuPalette::selectionSlate),
        colorProbe("selected cell at its text", QPoint(2, kSelectedRow * kRowHeight + 2), ZuPalette::selectionSlate),
        colorProbe("unselected cell's colour", QPoint(kPageWidth - 10, mid), kRowColor),
    };
    // Looks at every second pixel from x 304 to 358 on two lines, y 105 and 102, which makes 56
    // probes. A single point could fall between two letters and miss text that runs into the
    // margin.
    for (int x = kPageWidth - kRightMargin; x < kPageWidth; x += 2) {
        probes.push_back(colorProbe("no text in the right margin",
                                    QPoint(x, kLongRow * kRowHeight + mid), kLongRowColor));
        probes.push_back(colorProbe("no text in the right margin",
                                    QPoint(x, kLongRow * kRowHeight + mid - 3), kLongRowColor));
    }
    return probes;
}

// Beta is the third visible row, so its middle is at 2 * 26 + 13, y 65.
const int kBetaMid = 2 * kTreeRowHeight + kTreeRowHeight / 2;
// The button sits at its section's right end, x 104 to 119, and is centred in the header from y 6.
// The image probes add a point inside the frame to this corner.
const int kButtonLeft = kSectionWidth - kSortButtonWidth;
const int kButtonTop = kHeaderHeight / 2 - kSortButtonHeight / 2;

// Registers the scenes when the program starts. The colours it uses are globals set up in order of
// their place in the file, so they have to stay above it. In an image probe the first point is on
// the page and the second in the image file; a frame further down is reached by adding the frame
// height, as with the 297 of the mixer strip's on frame.
const SnapshotRegistrar registrar({
    {"kit-table", sceneOf<KitTablePage>, tableProbes()},
    {"kit-tree",
     sceneOf<KitTreePage>,
     {
         colorProbe("selected child from x 0", QPoint(0, kBetaMid), ZuPalette::selectionSlate),
         colorProbe("selected child's indentation", QPoint(25, kBetaMid), ZuPalette::selectionSlate),
         colorProbe("selected child's far end", QPoint(kPageWidth - 5, kBetaMid), ZuPalette::selectionSlate),
         colorProbe("unselected child", QPoint(kPageWidth - 5, kTreeRowHeight + kTreeRowHeight / 2), kRowColor),
     }},
    {"kit-header",
     sceneOf<KitHeaderPage>,
     {
         colorProbe("section 0: open top-left corner", QPoint(0, 0), kPageColor),
         colorProbe("section 0: filled top-right corner", QPoint(kSectionWidth - 2, 0), ZuPalette::darkGrey),
         colorProbe("section 0: filled bottom-left corner", QPoint(0, kHeaderHeight - 1), ZuPalette::darkGrey),
         colorProbe("separator after section 0", QPoint(kSectionWidth - 1, 3), ZuPalette::lineGrey),
         colorProbe("separator after section 1", QPoint(2 * kSectionWidth - 1, 3), ZuPalette::lineGrey),
         colorProbe("no separator after the last section", QPoint(kPageWidth - 1, kHeaderHeight / 2),
                    ZuPalette::darkGrey),
         colorProbe("last section: open top-right corner", QPoint(kPageWidth - 1, 0), kPageColor),
         imageProbe("sort button: lower frame", QPoint(kButtonLeft + 6, kButtonTop + 8), "sortbuttons.png",
                    QPoint(6, kSortButtonHeight + 8)),
         imageProbe("sort button: lower frame", QPoint(kButtonLeft + 8, kButtonTop + 5), "sortbuttons.png",
                    QPoint(8, kSortButtonHeight + 5)),
     }},
    {"kit-slides",
     sceneOf<KitSlidesPage>,
     {
         colorProbe("the open page under its button", QPoint(20, kSlidePageTop + 20), kOpenPageColor),
         colorProbe("the open page's last row", QPoint(20, kSlidePageTop + kOpenPageHeight - 1), kOpenPageColor),
         imageProbe("button 2: on frame", QPoint(5 + 4, kSlideButton2Top + 4), "inspectorbutton.png",
                    QPoint(4, kSlideButton + 4)),
         imageProbe("button 3 below the page: off frame", QPoint(5 + 4, kSlideButton3Top + 4), "inspectorbutton.png",
                    QPoint(4, 4)),
         imageProbe("button 3: off frame at its far end", QPoint(5 + 220, kSlideButton3Top + kSlideButton - 5),
                    "inspectorbutton.png", QPoint(220, kSlideButton - 5)),
         imageProbe("button 1: off frame", QPoint(5 + 4, 5 + 4), "inspectorbutton.png", QPoint(4, 4)),
         colorProbe("fill below button 3", QPoint(100, kSlideButton3Top + kSlideButton + 10), kSlidesFill),
     }},
    {"project-tree",
     sceneOf<ProjectTreePage>,
     {
         colorProbe("private bar: start", QPoint(3, kSongTop + 2), kPrivateStart),
         colorProbe("private bar: end", QPoint(3, kSongTop + kProjectRowHeight - 3), kPrivateEnd),
         colorProbe("shared bar: start", QPoint(3, kBandTop + 2), kSharedStart),
         colorProbe("friends' bar: end", QPoint(3, kJamTop + kProjectRowHeight - 3), kFriendsEnd),
         colorProbe("selection from x 0", QPoint(0, kSongTop + 1), ZuPalette::selectionSlate),
         colorProbe("selection in the state column", QPoint(400, kSongTop + 3), ZuPalette::selectionSlate),
         imageProbe("house image", QPoint(kProjectImageLeft + 12, kSongTop + 8 + 12), "houseicon.png", QPoint(12, 12)),
         imageProbe("cloud image", QPoint(kProjectImageLeft + 12, kJamTop + 8 + 7), "cloudicon.png", QPoint(12, 7)),
         imageProbe("upload image: lower frame", QPoint(kUploadLeft + 8, kSongTop + kStateTop + 8), "cloudup.png",
                    QPoint(8, 16 + 8)),
         imageProbe("upload image: upper frame", QPoint(kUploadLeft + 8, kBandTop + kStateTop + 8), "cloudup.png",
                    QPoint(8, 8)),
         colorProbe("separator after the name", QPoint(229, kRowsEnd + 20), ZuPalette::lineGrey),
         colorProbe("separator after the owner", QPoint(359, kRowsEnd + 20), ZuPalette::lineGrey),
         colorProbe("separator after the state", QPoint(549, kRowsEnd + 20), ZuPalette::lineGrey),
         colorProbe("fill below the rows", QPoint(300, kRowsEnd + 40), kTreeFill),
         colorProbe("no separator after the size", QPoint(kTreeWidth - 2, kRowsEnd + 20), kTreeFill),
     }},
    {"editor-ruler",
     sceneOf<EditorRulerPage>,
     {
         colorProbe("ruler fill", QPoint(400, kRulerHeight - 2), QColor(240, 240, 240)),
         colorProbe("cycle range below the labels", QPoint(180, kRulerHeight - 2), QColor(180, 180, 180)),
         colorProbe("cycle range's first column", QPoint(120, kRulerHeight - 2), QColor(180, 180, 180)),
         colorProbe("cycle range's last column", QPoint(240, kRulerHeight - 2), QColor(180, 180, 180)),
         colorProbe("fill after the cycle range", QPoint(241, kRulerHeight - 2), QColor(240, 240, 240)),
         colorProbe("play mark", QPoint(60, 8), QColor(50, 50, 50)),
         colorProbe("play mark's side", QPoint(59, 2), QColor(50, 50, 50)),
         colorProbe("play cursor", QPoint(60, kRulerHeight + 20), QColor(50, 50, 50)),
     }},
    {"editor-strips",
     sceneOf<EditorStripsPage>,
     {
         colorProbe("audio strip above its panel", QPoint(200, 2), QColor(0x37, 0x3A, 0x3A)),
         colorProbe("selected audio strip above its panel", QPoint(200, kStripHeight + kStripGap + 2),
                    QColor(0x73, 0x74, 0x75)),
         colorProbe("selected MIDI strip's outline", QPoint(1, 2 * (kStripHeight + kStripGap) + 30), QColor(Qt::red)),
     }},
    {"editor-clips",
     sceneOf<EditorClipsPage>,
     {
         colorProbe("selected clip's left line", QPoint(kClipLeft + 1, kClipLaneHeight / 2), QColor(Qt::red)),
         colorProbe("selected clip's right line", QPoint(kAudioClipRight - 2, kClipLaneHeight / 2), QColor(Qt::red)),
         colorProbe("fade-in handle", QPoint(kClipLeft + 40 + 2, 2), QColor(Qt::green)),
         colorProbe("fade-out handle", QPoint(kClipLeft + 200 - 1 - 40 - 5 + 2, 2), QColor(Qt::green)),
         colorProbe("waveform on the middle row", QPoint(kClipLeft + 100, kClipLaneHeight / 2),
                    waveformShade(kAudioClipColor)),
         colorProbe("MIDI clip's black ground", QPoint(kClipLeft + 30, kClipLaneHeight + kLaneGap + 60), QColor(Qt::black)),
         colorProbe("note in the clip colour", QPoint(kClipLeft + 20, kClipLaneHeight + kLaneGap + 15 + 1), kMidiClipColor),
     }},
    {"editor-workspace",
     sceneOf<EditorWorkspacePage>,
     {
         // The header pane ends in its frame just before the 248th column.
         colorProbe("audio header's right end", QPoint(kEditorHeaderPane - 3, kEditorCanvasTop + 30), QColor(42, 47, 53)),
         colorProbe("header pane's frame", QPoint(kEditorHeaderPane - 2, kEditorCanvasTop + 30), QColor(184, 184, 184)),
         colorProbe("page between the panes", QPoint(kEditorHeaderPane, kEditorCanvasTop + 30), kEditorPageColor),
         // Folder rows: the shared folder colours from the top colour down.
         colorProbe("folder header's gradient top", QPoint(60, kEditorCanvasTop + kEditorFolderTop), QColor(63, 47, 47)),
         colorProbe("folder lane's gradient top", QPoint(kEditorCanvasLeft + 7, kEditorCanvasTop + kEditorFolderTop),
                    QColor(63, 47, 47)),
         colorProbe("folder header's gradient bottom", QPoint(60, kEditorCanvasTop + kEditorFolderTop + 29),
                    QColor(32, 16, 16)),
         // A lane in every header's row, and the gap after it.
         colorProbe("lane beside the audio header", QPoint(600, kEditorCanvasTop + 30), QColor(32, 16, 16)),
         colorProbe("gap below the audio lane", QPoint(600, kEditorCanvasTop + 61), QColor(239, 239, 239)),
         colorProbe("lane beside the MIDI header", QPoint(600, kEditorCanvasTop + kEditorRow + 30), QColor(32, 16, 16)),
         colorProbe("MIDI header", QPoint(30, kEditorCanvasTop + kEditorRow + 4), QColor(59, 43, 43)),
         colorProbe("video lane without a header", QPoint(600, kEditorCanvasTop + kEditorFolderTop + kEditorFolderRow + 30),
                    QColor(32, 16, 16)),
         colorProbe("hidden track's empty row", QPoint(600, kEditorCanvasTop + kEditorLastTop - 20), QColor(239, 239, 239)),
         colorProbe("header below the hidden row", QPoint(5, kEditorCanvasTop + kEditorLastTop + 19), QColor(45, 51, 58)),
         colorProbe("lane beside it", QPoint(600, kEditorCanvasTop + kEditorLastTop + 50), QColor(32, 16, 16)),
         // The play cursor in the tab's marker colour at 4 s.
         colorProbe("play cursor", QPoint(kEditorCanvasLeft - 1 + 96, 300), kEditorMarker),
         // The drop indicator's lines, (128, 128, 255) at alpha 196 over the canvas.
         colorProbe("drop indicator's vertical line", QPoint(kEditorCanvasLeft + 240, 300), QColor(153, 153, 251)),
         colorProbe("drop indicator's horizontal line", QPoint(600, kEditorCanvasTop + kEditorLastTop + 30),
                    QColor(105, 102, 200)),
     }},
    {"editor-mixer",
     sceneOf<EditorMixerPage>,
     {
         imageProbe("first strip's off frame", QPoint(47, kMixerTop + 50), "mixerChannel.png", QPoint(47, 50)),
         imageProbe("second strip at 51 with its on frame", QPoint(51 + 47, kMixerTop + 50), "mixerChannel.png",
                    QPoint(47, 297 + 50)),
         imageProbe("third strip at 102: off frame", QPoint(102 + 47, kMixerTop + 50), "mixerChannel.png",
                    QPoint(47, 50)),
         colorProbe("page after the strips", QPoint(200, kMixerTop + 50), kEditorPageColor),
         // Each strip's "FX" button between its mute row and its pan.
         imageProbe("first strip's FX button", QPoint(10 + 3, kMixerTop + 40 + 8), "trackFx.png", QPoint(3, 8)),
         imageProbe("third strip's FX button", QPoint(102 + 10 + 15, kMixerTop + 40 + 2), "trackFx.png",
                    QPoint(15, 2)),
         // Both clips in the band's reach carry the selection's red frame.
         colorProbe("first selected clip's left line", QPoint(kEditorCanvasLeft + 24 + 1, kEditorCanvasTop + 30),
                    QColor(Qt::red)),
         colorProbe("second selected clip's left line",
                    QPoint(kEditorCanvasLeft + 48 + 1, kEditorCanvasTop + kEditorRow + 30), QColor(Qt::red)),
     }},
});

} // namespace
} // namespace orvanta::test
