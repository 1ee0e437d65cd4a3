// The project tree: project rows, the shown project's track rows and their
// in-place updates, clearing, dirty marks, clicks and sorting, then what it
// paints and how its branch image and check box answer clicks.
#include "support/testnodes.h"
#include "views/modelsignals.h"

#include "media/zumediaproject.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "views/zumediaprojecttreeitem.h"
#include "views/zumediaprojecttreeview.h"
#include "views/zutreemodel.h"
#include "views/zutreerootmodelitem.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

#include <memory>

using namespace orvanta::test;

namespace {

using ProjectPtr = NodePtr<ZuMediaProject>;
using RecordPtr = std::unique_ptr<ZuMediaProjectProperties>;

// Initializing this constant makes the registration run during static initialization, ahead of the
// tests that spy on layoutChanged. Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool kLayoutTypes = registerLayoutSignalTypes();
// The tests unpack the argument of projectItemSelected with value<ZuMediaProjectTreeItem*>(), so
// the pointer type is registered up front in the same way.
[[maybe_unused]] const int kRowType = qRegisterMetaType<ZuMediaProjectTreeItem*>();

// The colours in this block all differ, so a pixel or a role value tells which of the view's
// colours it came from.
const QColor kText(240, 240, 240);
const QColor kLine(90, 96, 102);
const QColor kSelection(47, 56, 65);
const QColor kBarStart(13, 219, 216);
const QColor kBarEnd(13, 189, 186);
const QColor kTrackColor(200, 40, 40);
// Used both for the "Song" record and for the project of makeSong(). Rows are found by name and id
// together, so the two must agree for the project to land on the record's row.
constexpr qint64 kSongId = 7;
constexpr int kProjectRow = 40;
constexpr int kTrackRow = 26;

// The constructor takes id and owner ahead of the name, unlike this helper; the arguments between
// and after them stay empty or zero.
RecordPtr record(const QString& name, qint64 id, const QString& owner)
{
    return std::make_unique<ZuMediaProjectProperties>(id, owner, QString(), 0, name, QString());
}

// Adds straight under the root node. A nested track has to be created through its folder instead,
// as makeSong() does for "Keys". Without an owner argument the track's owner is set to an empty
// string.
ZuMediaTrack* addTrack(ZuMediaProject* project, int type, quint64 mediaId, const QString& name,
                       const QString& owner = QString())
{
    ZuMediaTrack* track = project->rootNode()->createSubTrack(type, nullptr, mediaId);
    track->setName(name);
    track->setOwner(owner);
    return track;
}

// "Song" (id 7) owned by alice: her audio "Drums", a folder holding MIDI "Keys",
// a video track (never listed) and bob's audio "Bass".
ZuMediaProject* makeSong()
{
    // Returned as a raw pointer whose one reference the caller's ProjectPtr takes over.
    auto* project = new ZuMediaProject;
    project->setName(QStringLiteral("Song"));
    project->setOwner(QStringLiteral("alice"));
    // The current user decides which tracks count as own: "Drums" matches alice and "Bass" does
    // not, while "Keys" and its empty owner still count as own.
    project->setCurrentUserName(QStringLiteral("alice"));
    project->setProjectId(kSongId);
    ZuMediaTrack* drums = addTrack(project, ZuMediaTrack::kAudio, 11, QStringLiteral("Drums"), QStringLiteral("alice"));
    // The one track with a colour set; its row is expected to use it for both ends of its colour
    // bar.
    drums->setColor(kTrackColor);
    ZuMediaTrack* folder = addTrack(project, ZuMediaTrack::kFolder, 12, QStringLiteral("Folder"));
    ZuMediaTrack* keys = folder->createSubTrack(ZuMediaTrack::kMidi, nullptr, 13);
    keys->setName(QStringLiteral("Keys"));
    addTrack(project, ZuMediaTrack::kVideo, 14, QStringLiteral("Film"));
    ZuMediaTrack* bass = addTrack(project, ZuMediaTrack::kAudio, 15, QStringLiteral("Bass"), QStringLiteral("bob"));
    // Gives the track table a row whose visible mark is off, next to "Drums" and "Keys", which
    // keep the default.
    bass->setVisible(false);
    return project;
}

// Two overloads are needed because a QList of derived pointers does not convert to a QList of base
// pointers: children() gives the first kind, projectItems() the second.
QStringList texts(const QList<ZuTreeModelItem*>& items)
{
    QStringList list;
    for (ZuTreeModelItem* item : items)
        list << item->text();
    return list;
}

QStringList texts(const QList<ZuMediaProjectTreeItem*>& items)
{
    QStringList list;
    for (ZuMediaProjectTreeItem* item : items)
        list << item->text();
    return list;
}

// Gives each test a fresh view with two local project rows, "Song" (7) and "Other" (8), and no
// project shown. Tests that need a shown project build one with makeSong() and pass it to
// setMediaProject().
class ProjectTreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view = std::make_unique<ZuMediaProjectTreeView>(nullptr, nullptr);
        // Colours and row heights are set before the first row is added, and the tests expect the
        // rows to carry these values.
        m_view->setTextColor(kText);
        m_view->setLineColor(kLine);
        m_view->setSelectionColor(kSelection);
        m_view->setProjectRowHeight(kProjectRow);
        m_view->setTrackRowHeight(kTrackRow);
        m_view->resize(725, 400);
        // The view brings its own model; this pointer is borrowed and becomes invalid once the
        // view is gone.
        m_model = qobject_cast<ZuTreeModel*>(m_view->model());
        // Attached while the model is still empty, so the insertions below are checked too. In
        // Fatal mode an inconsistent model aborts the run instead of leaving a failed expectation.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model,
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The second argument says local: these rows answer false to isCloudProject().
        for (const RecordPtr& r : m_records)
            m_view->addProjectItem(r.get(), true);
    }
    void TearDown() override
    {
        // The tester watches the view's model, so it goes before the view does.
        m_tester.reset();
        m_view.reset();
    }

    // Builds the index from the item upwards, recursing through the parents. For "Drums" the
    // parent is the "Song" row, whose own parent is the model's root item; the root has no index,
    // so the recursion ends there with an invalid parent. Parent indexes use column 0, where child
    // rows hang in the tree.
    QModelIndex indexOf(ZuTreeModelItem* item, int column = 0) const
    {
        ZuTreeModelItem* parent = item->parentItem();
        const QModelIndex parentIndex = parent && parent != m_model->rootItem() ? indexOf(parent) : QModelIndex();
        return m_model->index(item->row(), column, parentIndex);
    }
    ZuMediaProjectTreeItem* songRow() const { return m_view->findProjectItem(QStringLiteral("Song"), kSongId); }

    // Filled through a lambda because an initializer list would have to copy the unique_ptrs. The
    // records are kept for the whole test, so a test can pass the same record in again to add it
    // twice or to remove its row.
    std::vector<RecordPtr> m_records = [] {
        std::vector<RecordPtr> list;
        list.push_back(record(QStringLiteral("Song"), kSongId, QStringLiteral("alice")));
        list.push_back(record(QStringLiteral("Other"), 8, QStringLiteral("bob")));
        return list;
    }();
    std::unique_ptr<ZuMediaProjectTreeView> m_view;
    ZuTreeModel* m_model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

// --- Project rows -------------------------------------------------------------

TEST_F(ProjectTreeViewTest, ProjectRowsComeFromRecordsOnce)
{
    // A null record gives a null result, and the list checked further down shows that it left no
    // row behind.
    EXPECT_EQ(m_view->addProjectItem(nullptr, true), nullptr);
    ZuMediaProjectTreeItem* song = songRow();
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(song->isCloudProject());
    EXPECT_EQ(song->owner(), "alice");
    EXPECT_EQ(song->foregroundColor(), kText);
    EXPECT_EQ(song->backgroundColor(), QColor(Qt::transparent));
    // 129 is 128 + 1, Qt::AlignVCenter together with Qt::AlignLeft.
    EXPECT_EQ(song->alignment(), 129);
    // The width of -1 leaves that dimension unset, so the hint fixes just the row height.
    EXPECT_EQ(song->sizeHint(), QSize(-1, kProjectRow));

    // The same name and id again: the row as it was, not even the kind changed.
    EXPECT_EQ(m_view->addProjectItem(m_records.at(0).get(), false), song);
    EXPECT_EQ(m_view->addProjectItem(m_records.at(0).get(), true), song);
    EXPECT_FALSE(song->isCloudProject());
    EXPECT_EQ(texts(m_view->projectItems()), QStringList({"Song", "Other"}));

    // The same name under another id is a different project: id 9 gets a row of its own beside id
    // 7, and a lookup with id 10 finds neither.
    RecordPtr cloud = record(QStringLiteral("Song"), 9, QStringLiteral("carol"));
    ZuMediaProjectTreeItem* cloudRow = m_view->addProjectItem(cloud.get(), false);
    ASSERT_NE(cloudRow, nullptr);
    EXPECT_TRUE(cloudRow->isCloudProject());
    EXPECT_EQ(texts(m_view->cloudProjectItems()), QStringList({"Song"}));
    EXPECT_EQ(texts(m_view->localProjectItems()), QStringList({"Song", "Other"}));
    EXPECT_EQ(m_view->findProjectItem(QStringLiteral("Song"), 9), cloudRow);
    EXPECT_EQ(m_view->findProjectItem(QStringLiteral("Song"), 10), nullptr);
}

TEST_F(ProjectTreeViewTest, RemovedProjectRowLeavesAsARowRemovalAndIsReleased)
{
    // A QPointer turns null when its object is deleted. It is checked without running the event
    // loop, so the row must be deleted within removeProjectItem() and not by deleteLater().
    QPointer<ZuMediaProjectTreeItem> other = m_view->findProjectItem(QStringLiteral("Other"), 8);
    // Both signals are watched because a model reset would also make the row vanish, but would
    // cost the view its expanded and selected rows.
    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
    m_view->removeProjectItem(m_records.at(1).get());
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(texts(m_view->projectItems()), QStringList({"Song"}));
    // The row is gone already, so neither a second removal nor a null record may emit anything;
    // the count stays at 1.
    m_view->removeProjectItem(m_records.at(1).get());
    m_view->removeProjectItem(nullptr);
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(ProjectTreeViewTest, SelectionIsWholeRows)
{
    EXPECT_EQ(m_view->selectedProjectItem(), nullptr);
    // Selecting a row must leave the current index where it was, so it is noted before the
    // selection.
    const QModelIndex current = m_view->currentIndex();
    m_view->selectProjectItem(QStringLiteral("Other"), 8);
    EXPECT_EQ(m_view->selectedProjectItem()->text(), "Other");
    // One row times four columns gives 4 selected indexes; a selection of the single cell would
    // give 1.
    EXPECT_EQ(m_view->selectionModel()->selectedIndexes().size(), 4);
    EXPECT_EQ(m_view->currentIndex(), current);
    // A name and id without a row leave the earlier selection in place instead of clearing it.
    m_view->selectProjectItem(QStringLiteral("Nothing"), 1);
    EXPECT_EQ(m_view->selectedProjectItem()->text(), "Other");
}

// --- The shown project ----------------------------------------------------------

TEST_F(ProjectTreeViewTest, ShownProjectListsAudioMidiAndInstrumentTracks)
{
    // The view holds a reference of its own. This pointer is released at the end of the test body,
    // before TearDown() destroys the view, and that second reference keeps the project alive in
    // between.
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    ZuMediaProjectTreeItem* row = songRow();
    ASSERT_NE(row, nullptr);
    // Showing a project does four things to the rows: it marks the project's row active, expands
    // it, selects it and leaves the other project's row inactive.
    EXPECT_TRUE(row->isActive());
    EXPECT_TRUE(m_view->isExpanded(indexOf(row)));
    EXPECT_EQ(m_view->selectedProjectItem(), row);
    EXPECT_FALSE(m_view->findProjectItem(QStringLiteral("Other"), 8)->isActive());
    // Audio first, then MIDI at any depth; the folder and video are left out.
    ASSERT_EQ(texts(row->children()), QStringList({"Drums", "Bass", "Keys"}));

    // The ids are the media ids given to the tracks in makeSong(). The rows follow the listed
    // order and not the creation order, so "Bass" (15) stands before "Keys" (13).
    const struct
    {
        int row;
        qint64 id;
        QString owner;
        bool own;
        bool visible;
    } cases[] = {
        {0, 11, "alice", true, true},
        {1, 15, "bob", false, false},
        {2, 13, "", true, true},
    };
    for (const auto& c : cases) {
        auto* track = qobject_cast<ZuMediaProjectTreeItem*>(row->children().at(c.row));
        ASSERT_NE(track, nullptr);
        EXPECT_TRUE(track->isTrack()) << c.row;
        EXPECT_EQ(track->id(), c.id) << c.row;
        EXPECT_EQ(track->owner(), c.owner) << c.row;
        EXPECT_EQ(track->isOwnTrack(), c.own) << c.row;
        EXPECT_EQ(track->isTrackVisible(), c.visible) << c.row;
        EXPECT_EQ(track->sizeHint(), QSize(-1, kTrackRow)) << c.row;
        EXPECT_EQ(track->foregroundColor(), kText) << c.row;
    }
    // The track has a single colour, so the start and the end of the gradient are the same.
    auto* drums = row->children().at(0);
    EXPECT_EQ(drums->highlightStartColor(), kTrackColor);
    EXPECT_EQ(drums->highlightEndColor(), kTrackColor);
}

TEST_F(ProjectTreeViewTest, ShowingTheSameProjectAgainUpdatesRowsInPlace)
{
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    ZuMediaProjectTreeItem* row = songRow();
    // Rows that must survive are kept as plain pointers and compared by address later; the row
    // that must be deleted is held by a QPointer, which can be tested after the deletion.
    ZuTreeModelItem* drums = row->children().at(0);
    QPointer<ZuTreeModelItem> bass = row->children().at(1);
    ZuTreeModelItem* keys = row->children().at(2);

    QSignalSpy removed(m_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(m_model, &QAbstractItemModel::modelReset);
    // Index 1 among the audio tracks is "Bass", since "Drums" was created first.
    ZuMediaTrack* bassTrack = song->tracksOfType(ZuMediaTrack::kAudio).at(1);
    // One track goes, one is new and one is renamed before the project is shown again, so a single
    // update has to remove, insert and relabel.
    song->rootNode()->removeSubTrack(bassTrack);
    addTrack(song.get(), ZuMediaTrack::kInstrument, 16, QStringLiteral("Synth"));
    song->tracksOfType(ZuMediaTrack::kAudio).at(0)->setName(QStringLiteral("Beats"));
    m_view->setMediaProject(song.get());
    EXPECT_EQ(texts(row->children()), QStringList({"Beats", "Keys", "Synth"}));
    // Equal addresses prove that the rows were reused. Rows rebuilt with the same texts would pass
    // the text check above but lose their state in the view.
    EXPECT_EQ(row->children().at(0), drums);
    EXPECT_EQ(row->children().at(1), keys);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_TRUE(bass.isNull());

    // Connected once: one change of the project, one update.
    QSignalSpy layout(m_model, &QAbstractItemModel::layoutChanged);
    // The project has been shown twice by now. A second connection would run the update twice and
    // give a count of 2.
    emit song->projectChanged();
    EXPECT_EQ(layout.count(), 1);
}

TEST_F(ProjectTreeViewTest, ProjectWithoutRowGetsOne)
{
    ProjectPtr song(makeSong());
    // Keeps the id 7 but changes the name, so the "Song" record's row no longer matches and the
    // view has to make a row itself.
    song->setName(QStringLiteral("Fresh"));
    m_view->setMediaProject(song.get());
    ZuMediaProjectTreeItem* row = m_view->findProjectItem(QStringLiteral("Fresh"), kSongId);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isCloudProject());
    EXPECT_EQ(row->owner(), "alice");
    // A row made for a shown project is coloured differently from one made from a record: the text
    // colour becomes its background and a fixed grey its foreground, where a record's row has a
    // transparent background and the text colour in front.
    EXPECT_EQ(row->backgroundColor(), kText);
    EXPECT_EQ(row->foregroundColor(), QColor(106, 106, 106));
    EXPECT_EQ(row->sizeHint(), QSize(-1, kProjectRow));
    EXPECT_TRUE(row->isActive());
    EXPECT_TRUE(m_view->isExpanded(indexOf(row)));
    EXPECT_EQ(m_view->selectedProjectItem(), row);
    EXPECT_EQ(row->children().size(), 3);
    // The row with the same id but the old name must not receive the tracks.
    EXPECT_TRUE(songRow()->children().isEmpty());
}

TEST_F(ProjectTreeViewTest, ClearKeepsProjectRowsAndResetEmptiesTheModel)
{
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    // One reference belongs to the test's ProjectPtr and one to the view; clear() gives the view's
    // back, which brings the count to 1.
    EXPECT_EQ(song->referenceCount(), 2);
    m_view->clear();
    EXPECT_EQ(m_view->mediaProject(), nullptr);
    EXPECT_EQ(song->referenceCount(), 1);
    EXPECT_EQ(texts(m_view->projectItems()), QStringList({"Song", "Other"}));
    // The project rows stay, but they lose their track rows and the active mark.
    for (ZuMediaProjectTreeItem* row : m_view->projectItems()) {
        EXPECT_FALSE(row->isActive());
        EXPECT_FALSE(row->hasChildren());
    }
    EXPECT_EQ(m_view->selectedProjectItem(), nullptr);
    // No longer shown: its undo points mark nothing.
    song->addUndoPoint(QStringLiteral("Edit"));
    EXPECT_FALSE(songRow()->isLocalDirty());

    m_view->setMediaProject(song.get());
    // The counterpart of clear(): here the rows go and the shown project stays.
    m_view->resetModel();
    EXPECT_TRUE(m_view->projectItems().isEmpty());
    EXPECT_EQ(m_view->mediaProject(), song.get());
}

TEST_F(ProjectTreeViewTest, DirtyMarks)
{
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    ZuMediaProjectTreeItem* row = songRow();

    // While the view is busy neither source of marks gets through, not the project's undo points
    // and not the cloud notice.
    m_view->setBusy(true);
    song->addUndoPoint(QStringLiteral("Edit"));
    m_view->setCloudProjectDirty(kSongId, true);
    EXPECT_FALSE(row->isLocalDirty());
    EXPECT_FALSE(row->isCloudDirty());

    m_view->setBusy(false);
    song->addUndoPoint(QStringLiteral("Edit"));
    EXPECT_TRUE(row->isLocalDirty());
    // The cloud notice names a project by id alone. An id without a row marks nothing, and the
    // shown project is no fallback.
    m_view->setCloudProjectDirty(999, true);
    for (ZuMediaProjectTreeItem* r : m_view->projectItems())
        EXPECT_FALSE(r->isCloudDirty()) << r->text().toStdString();
    m_view->setCloudProjectDirty(kSongId, true);
    EXPECT_TRUE(row->isCloudDirty());

    // One call takes away both marks.
    m_view->clearDirtyMarks();
    EXPECT_FALSE(row->isLocalDirty());
    EXPECT_FALSE(row->isCloudDirty());
}

TEST_F(ProjectTreeViewTest, ProjectShownBeforeMarksNothing)
{
    ProjectPtr song(makeSong());
    // Name and id match the second record, so this project takes over the existing "Other" row.
    ProjectPtr other(new ZuMediaProject);
    other->setName(QStringLiteral("Other"));
    other->setProjectId(8);
    m_view->setMediaProject(song.get());
    m_view->setMediaProject(other.get());
    // Showing another project gives back the view's reference to the earlier one.
    EXPECT_EQ(song->referenceCount(), 1);
    // Both signals come from the project that is no longer shown. Were it still connected, the
    // mark would fall on the row of the project shown now, which is why "Other" is checked and not
    // "Song".
    song->addUndoPoint(QStringLiteral("Edit"));
    emit song->projectChanged();
    EXPECT_FALSE(m_view->findProjectItem(QStringLiteral("Other"), 8)->isLocalDirty());
    EXPECT_TRUE(m_view->findProjectItem(QStringLiteral("Other"), 8)->isActive());
    EXPECT_FALSE(songRow()->isActive());
}

TEST_F(ProjectTreeViewTest, OnlyProjectRowClicksAreAnnounced)
{
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    // Created after setMediaProject(), because showing the project selects its row and would
    // already be counted as an announcement.
    QSignalSpy selected(m_view.get(), &ZuMediaProjectTreeView::projectItemSelected);
    m_view->itemClicked(indexOf(songRow()->children().at(0)));
    m_view->itemClicked(QModelIndex());
    EXPECT_EQ(selected.count(), 0);
    // A click in column 1 stands for the whole row, and the row is announced although it was
    // selected before.
    m_view->itemClicked(indexOf(songRow(), 1));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<ZuMediaProjectTreeItem*>(), songRow());
}

// Another project chosen without a click (a project loaded, the keys) is
// announced once; the same project chosen again is not.
TEST_F(ProjectTreeViewTest, AnotherProjectChosenAnyWayIsAnnounced)
{
    // Shares its name with the record of id 8, so choosing it shows that the id takes part in the
    // lookup.
    RecordPtr other = record(QStringLiteral("Other"), 30, QStringLiteral("ann"));
    m_view->addProjectItem(other.get(), false);
    ProjectPtr song(makeSong());
    // Set up before the project is shown, unlike in the click test, since the announcement caused
    // by showing it is what is checked first.
    QSignalSpy selected(m_view.get(), &ZuMediaProjectTreeView::projectItemSelected);
    m_view->setMediaProject(song.get());
    ASSERT_EQ(selected.count(), 1);
    // takeFirst() empties the spy again, so the next count starts from zero.
    EXPECT_EQ(selected.takeFirst().at(0).value<ZuMediaProjectTreeItem*>(), songRow());
    m_view->selectProjectItem(songRow()->text(), songRow()->id());
    EXPECT_EQ(selected.count(), 0);
    m_view->selectProjectItem(QStringLiteral("Other"), 30);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).value<ZuMediaProjectTreeItem*>(),
              m_view->findProjectItem(QStringLiteral("Other"), 30));
    // A track row chosen announces nothing.
    m_view->selectionModel()->select(indexOf(songRow()->children().at(0)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(ProjectTreeViewTest, SortIgnoresCase)
{
    // Names and owners run in opposite directions: by name the order is abe, Other, Song, Zed, and
    // by owner Abe, alice, bob, zed, which is Zed, Song, Other, abe. A case-sensitive sort would
    // put "abe" behind "Zed" and fail.
    RecordPtr zed = record(QStringLiteral("abe"), 20, QStringLiteral("zed"));
    RecordPtr abe = record(QStringLiteral("Zed"), 21, QStringLiteral("Abe"));
    m_view->addProjectItem(zed.get(), false);
    m_view->addProjectItem(abe.get(), false);
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());

    // The cases run one after the other on the same model. For columns 2 and 3 the expected order
    // is the one the preceding case left, so the sequence of the table matters.
    const struct
    {
        int column;
        Qt::SortOrder order;
        QStringList rows;
    } cases[] = {
        {1, Qt::DescendingOrder, {"abe", "Other", "Song", "Zed"}},
        {0, Qt::AscendingOrder, {"abe", "Other", "Song", "Zed"}},
        {0, Qt::DescendingOrder, {"Zed", "Song", "Other", "abe"}},
        {2, Qt::AscendingOrder, {"Zed", "Song", "Other", "abe"}},
        {3, Qt::DescendingOrder, {"Zed", "Song", "Other", "abe"}},
        {1, Qt::AscendingOrder, {"Zed", "Song", "Other", "abe"}},
    };
    for (const auto& c : cases) {
        m_model->sort(c.column, c.order);
        EXPECT_EQ(texts(m_view->projectItems()), c.rows) << c.column << " " << c.order;
        // The view must report the order last asked for, also for the columns whose sort leaves
        // the rows as they were.
        EXPECT_EQ(m_view->columnSortState(c.column), c.order);
    }
    // Sorting moves project rows together with their tracks.
    EXPECT_EQ(songRow()->children().size(), 3);
}

TEST_F(ProjectTreeViewTest, TextsAndPainterAnswersPerColumn)
{
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    ZuMediaProjectTreeItem* row = songRow();
    row->setSizeText(QStringLiteral("1.00 MB"));
    ZuTreeModelItem* track = row->children().at(0);
    // Just a target for paintDecoration() to draw on. The pixels are not looked at here, so the
    // image needs no fill; the returned indent is what counts.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 10, 10);

    // Column 2 shows images: its index still returns the name as data, but drawsText() says no.
    // The name column keeps 56 pixels free at the right of a project row, where the house or cloud
    // image sits, and 10 on a track row.
    const struct
    {
        int column;
        QString text;
        bool drawsText;
        int projectMargin;
        int indent;
    } cases[] = {
        {0, "Song", true, 56, 12},
        {1, "alice", true, 10, 12},
        {2, "Song", false, 10, 8},
        {3, "1.00 MB", true, 10, 8},
    };
    for (const auto& c : cases) {
        const QModelIndex index = indexOf(row, c.column);
        EXPECT_EQ(index.data().toString(), c.text) << c.column;
        EXPECT_EQ(m_view->drawsText(0, c.column), c.drawsText) << c.column;
        EXPECT_EQ(m_view->rightMargin(index), c.projectMargin) << c.column;
        EXPECT_EQ(m_view->rightMargin(indexOf(track, c.column)), 10) << c.column;
        EXPECT_EQ(m_view->paintDecoration(&painter, option, index), c.indent) << c.column;
    }
    // Column 4 lies past the last one; together with the invalid index below it checks the answers
    // outside the table.
    EXPECT_FALSE(m_view->drawsText(0, 4));
    EXPECT_EQ(m_view->rightMargin(QModelIndex()), 10);
    EXPECT_FALSE(indexOf(row).data(Qt::UserRole + 1).isValid());
}

TEST_F(ProjectTreeViewTest, StyleBranchesWithoutImages)
{
    ProjectPtr song(makeSong());
    m_view->setMediaProject(song.get());
    // Showing the project selected its row; without the selection its colour cannot mix into the
    // pixels compared below.
    m_view->selectionModel()->clearSelection();
    const QModelIndex index = indexOf(songRow());
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    // No branch images were set, so the function draws nothing and returns false, and the branch
    // mark in the grab below comes from the style.
    EXPECT_FALSE(m_view->drawBranchImage(&painter, QRect(0, 0, 10, 10), index));

    const QImage shot = m_view->viewport()->grab().toImage();
    const QRect row = m_view->visualRect(index);
    // Sampled at x = 3, left of the band from 7 to 26 in which the branch mark may appear.
    const QColor background = shot.pixelColor(3, row.center().y());
    bool inside = false;
    bool outside = false;
    // Each pixel that differs from the background is sorted by its x: one at 10 counts as inside,
    // one at 28 as outside. A mark must be found, and none of it beyond the band.
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 0; x < 30; ++x) {
            if (shot.pixelColor(x, y) == background)
                continue;
            (x >= 7 && x <= 26 ? inside : outside) = true;
        }
    }
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

// --- Painting and clicks ------------------------------------------------------

namespace {

// Differs from the view's colours above, so an untouched pixel can be told from a painted one.
const QColor kFill(1, 2, 3);
// Cells of columns 0, 2 and 3 as handed to the painter. QRect::right() is the last pixel inside:
// 20 + 210 - 1 = 229 for the name cell.
const QRect kNameCell(20, 0, 210, kProjectRow);
const QRect kStateCell(360, 0, 190, kProjectRow);
const QRect kSizeCell(550, 0, 170, kProjectRow);

QPixmap imageNamed(const char* name)
{
    return QPixmap(QStringLiteral(":/images/") + QLatin1String(name));
}

// Expected and actual images start from the same fill and format, so translucent edges blend alike
// and whole images can be compared for equality.
QImage filled(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kFill);
    return image;
}

// What a frame of a two-frame strip looks like drawn on the fill.
QImage stripFrame(const QPixmap& strip, bool lower)
{
    // The frames lie one above the other. In a strip 32 pixels high, half is 16: the upper frame
    // is read from y = 0, the lower from y = 16.
    const int half = strip.height() / 2;
    QImage image = filled(QSize(strip.width(), half));
    QPainter painter(&image);
    painter.drawPixmap(0, 0, strip, 0, lower ? half : 0, strip.width(), half);
    return image;
}

QImage onFill(const QPixmap& pixmap)
{
    QImage image = filled(pixmap.size());
    QPainter painter(&image);
    painter.drawPixmap(0, 0, pixmap);
    return image;
}

bool near(const QColor& a, const QColor& b)
{
    // A gradient need not hit its end colours exactly in the first and last pixel, so a difference
    // of 2 per channel is allowed.
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

bool allFill(const QImage& image, const QRect& area)
{
    // The bounds are inclusive because bottom() and right() name the last row and column of a
    // QRect.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != kFill)
                return false;
    return true;
}

class ProjectTreePaintTest : public ProjectTreeViewTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since it creates the view that the images are set on.
        ProjectTreeViewTest::SetUp();
        m_view->setBranchPixmaps(QStringLiteral(":/images/branchclosed.png"), QStringLiteral(":/images/branchopen.png"));
        m_view->setLocalPixmap(QStringLiteral(":/images/houseicon.png"));
        m_view->setCloudPixmap(QStringLiteral(":/images/cloudicon.png"));
        m_view->setCloudUpPixmap(QStringLiteral(":/images/cloudup.png"));
        m_view->setCloudDownPixmap(QStringLiteral(":/images/clouddown.png"));
        m_view->setCheckBoxPixmap(QStringLiteral(":/images/checkbox.png"));
        m_song.reset(makeSong());
        m_view->setMediaProject(m_song.get());
    }

    // The decoration of one cell, drawn on the fill.
    QImage decoration(ZuTreeModelItem* item, const QRect& cell, int column)
    {
        // Wide enough for the cells of every column, so anything drawn beside the given cell stays
        // visible to the checks.
        QImage image = filled(QSize(740, kProjectRow));
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = cell;
        option.font = m_view->font();
        m_view->paintDecoration(&painter, option, indexOf(item, column));
        return image;
    }

    ProjectPtr m_song;
};

} // namespace

TEST_F(ProjectTreePaintTest, ProjectImageByKind)
{
    // This row's project is not the shown one, and its kind can be switched freely between the
    // cases.
    ZuMediaProjectTreeItem* other = m_view->findProjectItem(QStringLiteral("Other"), 8);
    const struct
    {
        bool cloud;
        const char* image;
    } cases[] = {{false, "houseicon.png"}, {true, "cloudicon.png"}};
    for (const auto& c : cases) {
        other->setCloudProject(c.cloud);
        const QPixmap expected = imageNamed(c.image);
        ASSERT_FALSE(expected.isNull()) << c.image;
        const QImage shot = decoration(other, kNameCell, 0);
        // At the right end of the cell, one and a half widths in, centred.
        const QPoint at(kNameCell.right() + 1 - expected.width() * 3 / 2,
                        kProjectRow / 2 - expected.height() / 2);
        // For an image 16 pixels wide x is 229 + 1 - 24 = 206, which leaves 8 pixels free at the
        // right. Comparing the whole cut-out also catches a shift by one pixel.
        EXPECT_EQ(shot.copy(QRect(at, expected.size())), onFill(expected)) << c.image;
    }
}

TEST_F(ProjectTreePaintTest, StateFramesFollowTheDirtyMarks)
{
    const QPixmap up = imageNamed("cloudup.png");
    const QPixmap down = imageNamed("clouddown.png");
    // The height of the up strip serves for both, so the two images must be equally high.
    const int half = up.height() / 2;
    // With images 16 wide and right() at 549, the up image starts at 549 - 32 - 3 = 514 and the
    // down image at 549 - 16 - 3 = 530, so they stand side by side.
    const QPoint upAt(kStateCell.right() - 2 * up.width() - 3, kProjectRow / 2 - half / 2);
    const QPoint downAt(kStateCell.right() - down.width() - 3, kProjectRow / 2 - half / 2);
    ZuMediaProjectTreeItem* row = songRow();
    // The steps build on each other: the mark set by the undo point is still there when the cloud
    // notice arrives, so the last case expects both lower frames.
    const struct
    {
        const char* step;
        bool upLower;
        bool downLower;
    } cases[] = {{"clean", false, false}, {"undo point", true, false}, {"cloud changed", true, true}};
    for (const auto& c : cases) {
        if (QLatin1String(c.step) == QLatin1String("undo point"))
            m_song->addUndoPoint(QStringLiteral("Edit"));
        if (QLatin1String(c.step) == QLatin1String("cloud changed"))
            m_view->setCloudProjectDirty(kSongId, true);
        const QImage shot = decoration(row, kStateCell, 2);
        EXPECT_EQ(shot.copy(QRect(upAt, QSize(up.width(), half))), stripFrame(up, c.upLower)) << c.step;
        EXPECT_EQ(shot.copy(QRect(downAt, QSize(down.width(), half))), stripFrame(down, c.downLower)) << c.step;
    }
}

TEST_F(ProjectTreePaintTest, ColourBarOnlyWithBothColours)
{
    ZuMediaProjectTreeItem* row = songRow();
    // Built from two corner points, both inside: x from 2 to 7 and y from 2 to 37, six pixels wide
    // with two free above and below.
    const QRect bar(QPoint(2, 2), QPoint(7, kProjectRow - 3));
    EXPECT_TRUE(allFill(decoration(row, kNameCell, 0), bar));
    // An invalid end colour must suppress the bar altogether instead of painting it in the start
    // colour.
    row->setHighlightColors(kBarStart, QColor());
    EXPECT_TRUE(allFill(decoration(row, kNameCell, 0), bar));
    row->setHighlightColors(kBarStart, kBarEnd);
    const QImage shot = decoration(row, kNameCell, 0);
    EXPECT_TRUE(near(shot.pixelColor(2, 2), kBarStart)) << shot.pixelColor(2, 2).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(7, kProjectRow - 3), kBarEnd))
        << shot.pixelColor(7, kProjectRow - 3).name().toStdString();
    // The pixels next to the bar's right edge and above its top must be untouched, which fixes its
    // extent.
    EXPECT_EQ(shot.pixelColor(8, kProjectRow / 2), kFill);
    EXPECT_EQ(shot.pixelColor(2, 1), kFill);
}

TEST_F(ProjectTreePaintTest, TrackRowsShowOnlyBarAndBox)
{
    ZuTreeModelItem* drums = songRow()->children().at(0);
    ZuTreeModelItem* bass = songRow()->children().at(1);
    // The cell starts 20 pixels further right than a project's, as for a row one level down, and
    // has the lower track height.
    const QRect trackCell(40, 0, 190, kTrackRow);
    const QRect trackState(360, 0, 190, kTrackRow);

    // Own track: the bar left of the cell, no project image.
    QImage shot = decoration(drums, trackCell, 0);
    EXPECT_EQ(shot.pixelColor(trackCell.left() - 12, 6), kTrackColor);
    EXPECT_TRUE(allFill(shot, QRect(QPoint(trackCell.left(), 0), QPoint(trackCell.right() - 1, kTrackRow - 1))));

    // State column: the lower check-box frame (visible), no state images.
    const QPixmap box = imageNamed("checkbox.png");
    const int half = box.height() / 2;
    shot = decoration(drums, trackState, 2);
    // The box starts 8 pixels into the cell, at x = 368, and is centred on the row's middle at y =
    // 13.
    const QPoint boxAt(trackState.left() + 8, kTrackRow / 2 - half / 2);
    EXPECT_EQ(shot.copy(QRect(boxAt, QSize(box.width(), half))), stripFrame(box, true));
    EXPECT_TRUE(allFill(shot, QRect(QPoint(trackState.right() - 40, 0), QPoint(trackState.right() - 1, kTrackRow - 1))));

    // Another user's track: nothing in the state column but the separator.
    shot = decoration(bass, trackState, 2);
    EXPECT_TRUE(allFill(shot, QRect(QPoint(trackState.left(), 0), QPoint(trackState.right() - 1, kTrackRow - 1))));
    // The separator takes the cell's last pixel column, which is why the areas checked for fill
    // end at right() - 1.
    EXPECT_EQ(shot.pixelColor(trackState.right(), 3), kLine);
}

TEST_F(ProjectTreePaintTest, NoSeparatorAfterTheLastColumn)
{
    ZuMediaProjectTreeItem* row = m_view->findProjectItem(QStringLiteral("Other"), 8);
    // The pair shows the rule: column 2 ends with a line in the line colour, column 3 leaves its
    // last pixel column alone.
    EXPECT_EQ(decoration(row, kStateCell, 2).pixelColor(kStateCell.right(), 5), kLine);
    EXPECT_EQ(decoration(row, kSizeCell, 3).pixelColor(kSizeCell.right(), 5), kFill);
}

TEST_F(ProjectTreePaintTest, BranchImageExpandsOneProjectAtATime)
{
    m_view->show();
    ZuMediaProjectTreeItem* other = m_view->findProjectItem(QStringLiteral("Other"), 8);
    // "Other" is not shown and has no tracks, so it gets a child by hand; a row without children
    // could not be expanded.
    auto* child = new ZuMediaProjectTreeItem(m_model);
    child->setText(QStringLiteral("Child"));
    other->addChild(child);
    // Tells the view about the child just added, so that it can lay out the row as expandable.
    emit m_model->layoutChanged();
    const QModelIndex song = indexOf(songRow());
    const QModelIndex second = indexOf(other);
    ASSERT_TRUE(m_view->isExpanded(song));

    // Sends just the release, straight to the viewport, where it is handled before sendEvent()
    // returns. The point lies two pixels into the row's first cell.
    auto clickBranch = [this](const QModelIndex& index) {
        const QRect rect = m_view->visualRect(index);
        const QPoint pos(rect.left() + 2, rect.center().y());
        QMouseEvent release(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &release);
    };
    clickBranch(second);
    // Opening the second project closes the first.
    EXPECT_TRUE(m_view->isExpanded(second));
    EXPECT_FALSE(m_view->isExpanded(song));
    // Closing works on the clicked row alone; the project closed before is not opened again.
    clickBranch(second);
    EXPECT_FALSE(m_view->isExpanded(second));
    EXPECT_FALSE(m_view->isExpanded(song));
}

TEST_F(ProjectTreePaintTest, CheckBoxAreaFlipsTheMark)
{
    m_view->show();
    auto* drums = qobject_cast<ZuMediaProjectTreeItem*>(songRow()->children().at(0));
    const QModelIndex index = indexOf(drums, 2);
    const QRect rect = m_view->visualRect(index);
    // A release without a press is enough to flip the mark, so the tree's own handling of presses
    // stays out of these steps.
    auto release = [this](const QPoint& pos) {
        QMouseEvent event(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &event);
    };
    // Ten pixels in hits the check box, which is drawn from 8 pixels in. Two releases turn the
    // mark off and on again.
    release(QPoint(rect.left() + 10, rect.center().y()));
    EXPECT_FALSE(drums->isTrackVisible());
    release(QPoint(rect.left() + 10, rect.center().y()));
    EXPECT_TRUE(drums->isTrackVisible());
    // Beside the box the tree's own handling runs: no flip.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 120, rect.center().y()));
    EXPECT_TRUE(drums->isTrackVisible());
    // A full click was used beside the box because the tree selects on a press; the selected index
    // shows that the event reached it.
    EXPECT_TRUE(m_view->selectionModel()->isSelected(index));
}
