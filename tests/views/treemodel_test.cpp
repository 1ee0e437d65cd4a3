// The tree model: default columns, structure and roles, removing and
// sorting rows under a view, and releasing the tree.
#include "views/modelsignals.h"

#include "views/izutreemodelclient.h"
#include "views/zutreemodel.h"
#include "views/zutreemodelitem.h"
#include "views/zutreerootmodelitem.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One above Qt::UserRole, which is 256, so Client::data takes it for a user role.
constexpr int kUserRole = 257;

// The call runs while the globals are initialised, ahead of the tests. QSignalSpy can record the
// arguments of the layout signals only when their types are known to the meta-type system. Nothing
// reads the constant itself.
[[maybe_unused]] const bool kLayoutTypes = orvanta::test::registerLayoutSignalTypes();

// Writes its own text for column 1 only, answers the size hint and user
// roles with what it was asked, and sorts the top-level rows by text.
class Client : public IZuTreeModelClient
{
public:
    QVariant data(ZuTreeModelItem*, int role, int column) override
    {
        // Building the size from the column shows that the column reached the client: column 1
        // must come back as QSize(1, 1).
        if (role == Qt::SizeHintRole)
            return QSize(column, column);
        if (role >= Qt::UserRole)
            return QStringLiteral("role %1 column %2").arg(role).arg(column);
        return QVariant();
    }

    // The return value says whether text was written. False for column 0 leaves the model to show
    // the item's own text, so item "A" reads "A" in column 0 and "A in 1" in column 1.
    bool displayText(ZuTreeModelItem* item, int column, QString& text) override
    {
        if (column != 1)
            return false;
        text = item->text() + QStringLiteral(" in 1");
        return true;
    }

    void sort(int column, int order) override
    {
        // Noted before the null check, so a request counts even when there is no model to reorder.
        m_sorts.append({column, order});
        if (!m_model)
            return;
        // A copy of the list, so the sort and the two loops do not walk a list that removeItem and
        // addItem are changing.
        QList<ZuTreeModelItem*> rows = m_model->items();
        std::sort(rows.begin(), rows.end(), [order](ZuTreeModelItem* a, ZuTreeModelItem* b) {
            return order == Qt::AscendingOrder ? a->text() < b->text() : a->text() > b->text();
        });
        // Through the model: its signals wait for the sort's layout change.
        for (ZuTreeModelItem* row : rows)
            m_model->removeItem(row, true);
        // The items are still alive here because removeItem gives up no reference. Each goes back
        // in with the one it had, in the sorted order.
        for (ZuTreeModelItem* row : rows)
            m_model->addItem(row);
    }

    // Not owned. It is set after construction, because the model takes the client in its own
    // constructor. While it is null, sort only records.
    ZuTreeModel* m_model = nullptr;
    // Pairs of column and order. Qt::DescendingOrder is 1, so a descending sort of column 1 is
    // recorded as {1, 1}.
    QList<QPair<int, int>> m_sorts;
};

// The new item starts with one reference and no parent. The caller must pass it on with addItem or
// addChild, or release it.
ZuTreeModelItem* makeItem(const QString& text, qint64 id = 0)
{
    auto* item = new ZuTreeModelItem(nullptr);
    item->setText(text);
    item->setId(id);
    return item;
}

// Rows "B", "C", "A" (B with children "B1", "B2") in a two-column tree.
class TreeModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model got its client when the members were built; the way back from client to model
        // can be closed only now.
        m_client.m_model = &m_model;
        m_b = makeItem(QStringLiteral("B"), 2);
        m_b1 = makeItem(QStringLiteral("B1"));
        m_b->addChild(m_b1);
        m_b->addChild(makeItem(QStringLiteral("B2")));
        // B already has its children when it joins, so it enters the model as one row with both in
        // place.
        m_model.addItem(m_b);
        m_model.addItem(makeItem(QStringLiteral("C"), 3));
        m_a = makeItem(QStringLiteral("A"), 1);
        m_model.addItem(m_a);
    }

    QString textAt(const QModelIndex& index) const { return m_model.data(index).toString(); }

    Client m_client;
    // Declared after the client, so the client exists when the model is built and is still there
    // when the model is destroyed.
    ZuTreeModel m_model{nullptr, &m_client, 2};
    // These three pointers are borrowed from the tree. After a clear they are good only for an
    // item the test has retained.
    ZuTreeModelItem* m_a = nullptr;
    ZuTreeModelItem* m_b = nullptr;
    ZuTreeModelItem* m_b1 = nullptr;
};

TEST(TreeModel, DefaultColumns)
{
    // Without titles from a caller the model numbers its columns from 1, so section 0 is titled
    // "1" and section 2 is titled "3".
    ZuTreeModel model(nullptr, nullptr, 3);
    struct Case
    {
        const char* what;
        int section;
        int role;
        QVariant expected;
    };
    const Case cases[] = {
        {"first title", 0, Qt::DisplayRole, QStringLiteral("1")},
        {"third title", 2, Qt::DisplayRole, QStringLiteral("3")},
        {"red background", 1, Qt::BackgroundRole, QBrush(QColor(255, 0, 0))},
        {"size", 0, Qt::SizeHintRole, QSize(-1, -1)},
        {"past the end: empty title", 3, Qt::DisplayRole, QString()},
        {"past the end: no size", 3, Qt::SizeHintRole, QSize(-1, -1)},
        {"past the end: black", 3, Qt::BackgroundRole, QBrush(QColor(Qt::black))},
        {"other role", 0, Qt::ForegroundRole, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model.headerData(c.section, Qt::Horizontal, c.role), c.expected);
        // While there is a root, the orientation makes no difference to the answer.
        EXPECT_EQ(model.headerData(c.section, Qt::Vertical, c.role), c.expected);
    }
    EXPECT_EQ(model.rootItem()->text(), QStringLiteral("Root-Item"));
    // This is the state before any sort. It is also the value of Qt::AscendingOrder.
    EXPECT_EQ(model.rootItem()->columnSortState(0), 0);

    // Without a root the base answers.
    model.setRootItem(nullptr);
    // QAbstractItemModel answers with the section plus one as an integer, so the expected value is
    // the number 1 and not the text "1" from above.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(1));
    EXPECT_TRUE(model.items().isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TreeModelTest, Structure)
{
    const QModelIndex b = m_model.index(0, 0);
    const QModelIndex bInColumn1 = m_model.index(0, 1);
    ASSERT_TRUE(b.isValid());
    // The index holds a void pointer to the ZuModelItem base. The expected side needs the same
    // cast, since a base pointer can differ in address from a pointer to the derived object.
    EXPECT_EQ(b.internalPointer(), static_cast<ZuModelItem*>(m_b));
    EXPECT_EQ(bInColumn1.internalPointer(), static_cast<ZuModelItem*>(m_b));
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(m_model.rowCount(b), 2);
    // By Qt's convention children hang from column 0 only, so the same item asked through column 1
    // reports no rows.
    EXPECT_EQ(m_model.rowCount(bInColumn1), 0);
    EXPECT_EQ(m_model.columnCount(b), 2);

    EXPECT_FALSE(m_model.parent(b).isValid());
    const QModelIndex b1 = m_model.index(0, 1, b);
    // The child was taken in column 1, yet its parent must be the index in column 0, or the
    // comparison with b fails.
    EXPECT_EQ(m_model.parent(b1), b);
    // B has rows 0 and 1 and the tree has columns 0 and 1, so this row and the next line's column
    // are each one past the end.
    EXPECT_FALSE(m_model.index(2, 0, b).isValid());
    EXPECT_FALSE(m_model.index(0, 2).isValid());

    // Qt's contract for the invalid index; rows keep 0x31.
    EXPECT_EQ(int(m_model.flags(QModelIndex())), 0);
    // 0x31 is ItemIsSelectable (0x01), ItemIsUserCheckable (0x10) and ItemIsEnabled (0x20)
    // together.
    EXPECT_EQ(int(m_model.flags(b1)), 0x31);

    EXPECT_EQ(m_model.findItem(QStringLiteral("A"), 1), m_a);
    // Text and id must both match: A has the id 1, so asking for 2 finds nothing.
    EXPECT_EQ(m_model.findItem(QStringLiteral("A"), 2), nullptr);
    EXPECT_EQ(m_model.itemRow(m_a), 2);
    // itemRow knows top-level rows only, so a nested item gives -1. Its place under its parent
    // comes from row(), checked below.
    EXPECT_EQ(m_model.itemRow(m_b1), -1);
    // B1 and B2 both carry makeItem's default id 0; the first child with the id is returned.
    EXPECT_EQ(m_b->childById(0), m_b1);
    EXPECT_EQ(m_b->childById(7), nullptr);
    EXPECT_EQ(m_b1->row(), 0);
    EXPECT_EQ(m_b1->parentItem(), m_b);
}

TEST_F(TreeModelTest, DataRoles)
{
    m_a->setAlignment(Qt::AlignRight);
    m_a->setBackgroundColor(QColor(1, 2, 3));
    m_a->setForegroundColor(QColor(4, 5, 6));
    m_a->setSizeHint(QSize(10, 20));
    struct Case
    {
        const char* what;
        int column;
        int role;
        QVariant expected;
    };
    const Case cases[] = {
        {"own text", 0, Qt::DisplayRole, QStringLiteral("A")},
        {"client's text", 1, Qt::DisplayRole, QStringLiteral("A in 1")},
        {"alignment", 1, Qt::TextAlignmentRole, int(Qt::AlignRight)},
        {"background", 0, Qt::BackgroundRole, QColor(1, 2, 3)},
        {"foreground", 0, Qt::ForegroundRole, QColor(4, 5, 6)},
        {"size hint goes to the client", 1, Qt::SizeHintRole, QSize(1, 1)},
        {"user role", 0, kUserRole, QStringLiteral("role 257 column 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 2 is A, the last item that SetUp adds.
        EXPECT_EQ(m_model.data(m_model.index(2, c.column), c.role), c.expected);
    }
    EXPECT_FALSE(m_model.data(QModelIndex()).isValid());

    ZuTreeModel bare(nullptr, nullptr, 2);
    bare.addItem(makeItem(QStringLiteral("x")));
    // With no client to ask, column 1 shows the item's own text too, and a user role has no
    // answer.
    EXPECT_EQ(bare.data(bare.index(0, 1)).toString(), QStringLiteral("x"));
    EXPECT_FALSE(bare.data(bare.index(0, 0), kUserRole).isValid());
}

// A removed row goes as a row removal; the item lives on, naming the root.
TEST_F(TreeModelTest, RemoveItemKeepsItem)
{
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(&m_model, &QAbstractItemModel::layoutChanged);
    // The model's reference and this one make two, which lets the count below show whether the
    // removal drops one.
    m_b->retain();
    m_model.removeItem(m_b, true);
    ASSERT_EQ(removed.size(), 1);
    // The arguments of rowsRemoved are parent, first and last; B was row 0, so both ends are 0.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 0);
    EXPECT_TRUE(layouts.isEmpty());
    // The count is unchanged: the reference the model held is now the caller's to release.
    EXPECT_EQ(m_b->referenceCount(), 2);
    EXPECT_EQ(m_b->parentItem(), m_model.rootItem());
    EXPECT_EQ(m_model.rowCount(), 2);

    // Without notify, and for an absent or null item, no signal.
    m_model.removeItem(m_a, false);
    m_model.removeItem(m_b, true);
    m_model.removeItem(nullptr, true);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(m_model.rowCount(), 1);
    // B has two references to give back, the one from retain and the one the removal left. A was
    // never retained, so it has one.
    m_b->release();
    m_b->release();
    m_a->release();
}

// The client sorts; the column keeps the order given, even the same again.
TEST_F(TreeModelTest, SortThroughClient)
{
    QSignalSpy aboutToChange(&m_model, &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy layouts(&m_model, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&m_model, &QAbstractItemModel::rowsRemoved);
    // The client compares the items' own texts whatever the column, so B, C, A becomes C, B, A.
    m_model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(m_model.rootItem()->columnSortState(1), 1);
    EXPECT_EQ(m_model.rootItem()->columnSortState(0), 0);
    m_model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(m_model.rootItem()->columnSortState(1), 1);
    m_model.sort(5, Qt::DescendingOrder); // no such column
    // The sort of column 5 still reaches the client, although no such column exists to keep its
    // state.
    EXPECT_EQ(m_client.m_sorts, (QList<QPair<int, int>>{{1, 1}, {1, 1}, {5, 1}}));
    // One layout change per sort, none of the client's own edits.
    EXPECT_EQ(aboutToChange.size(), 3);
    EXPECT_EQ(layouts.size(), 3);
    // Three sorts of three rows make nine removals by the client, each with notify set, and none
    // of them may show as rowsRemoved.
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(textAt(m_model.index(0, 0)), QStringLiteral("C"));
    EXPECT_EQ(textAt(m_model.index(2, 0)), QStringLiteral("A"));

    ZuTreeModel bare(nullptr, nullptr, 2);
    // With no client nothing is there to reorder the rows, but the column still records the order.
    bare.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(bare.rootItem()->columnSortState(0), 1);
}

// Clearing releases each row once inside a model reset: a retained row
// survives without its children, the rest goes.
TEST_F(TreeModelTest, ClearReleasesTree)
{
    QSignalSpy aboutToReset(&m_model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layouts(&m_model, &QAbstractItemModel::layoutChanged);
    m_b->retain();
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching the old pointers.
    QPointer<ZuTreeModelItem> child = m_b1;
    QPointer<ZuTreeModelItem> a = m_a;
    m_model.clear();
    EXPECT_EQ(aboutToReset.size(), 1);
    EXPECT_TRUE(layouts.isEmpty());
    EXPECT_EQ(m_model.rowCount(), 0);
    // Two references before, one after: clear took back just the model's own.
    EXPECT_EQ(m_b->referenceCount(), 1);
    EXPECT_FALSE(m_b->hasChildren());
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(a.isNull());
    // This was the last reference. From here the fixture's item pointers are dead and must not be
    // used.
    m_b->release();

    // A new root replaces the old one inside a reset.
    m_model.addItem(makeItem(QStringLiteral("row")));
    QPointer<ZuTreeModelItem> row = m_model.items().at(0);
    // The new root has an empty title list, which is why its first title is empty below. The reset
    // count goes from 1 to 2, so the addItem in between caused no reset.
    m_model.setRootItem(new ZuTreeRootModelItem(nullptr, {}));
    EXPECT_EQ(aboutToReset.size(), 2);
    EXPECT_TRUE(row.isNull());
    EXPECT_EQ(m_model.rootItem()->columnTitle(0), QString());
}

// Qt's model contract while filled, pruned, sorted and cleared; a view's
// selection, current row and expanded rows follow their items, and a clear
// leaves none.
TEST(TreeModel, ViewFollowsItems)
{
    Client client;
    ZuTreeModel model(nullptr, &client, 2);
    client.m_model = &model;
    // Attached before the first row, so that it watches each change from the start. In Fatal mode
    // a breach of the model contract aborts at the call that made it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const char* text : {"D", "C", "B", "A"})
        model.addItem(makeItem(QLatin1String(text)));
    // The rows are D, C, B, A, so index 2 is B. The child gives it something to expand.
    ZuTreeModelItem* b = model.items().at(2);
    b->addChild(makeItem(QStringLiteral("B1")));
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    QItemSelectionModel* selection = view.selectionModel();
    selection->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // Checks the three things a view keeps by index: the current row, the selection and the
    // expanded state. The row argument is where B should now stand. The ASSERT leaves the lambda
    // only, and keeps rows.at(0) from being read on an empty list.
    const auto expectB = [&](const char* after, int row) {
        SCOPED_TRACE(after);
        const QModelIndex current = selection->currentIndex();
        EXPECT_EQ(current.row(), row);
        EXPECT_EQ(model.data(current).toString(), QStringLiteral("B"));
        const QModelIndexList rows = selection->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0), model.index(row, 0));
        EXPECT_TRUE(view.isExpanded(model.index(row, 0)));
    };

    ZuTreeModelItem* c = model.items().at(1);
    model.removeItem(c, true);
    // Gives back the reference that removeItem leaves with its caller.
    c->release();
    expectB("a removal above", 1);
    // Ascending gives A, B, D and descending gives D, B, A. B stays in row 1 both times, so the
    // check of row 0 further down is what shows that the order really turned.
    model.sort(0, Qt::AscendingOrder);
    expectB("an ascending sort", 1);
    model.sort(0, Qt::DescendingOrder);
    expectB("a descending sort", 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("D"));

    model.clear();
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_FALSE(selection->currentIndex().isValid());
    // The model must take rows again after the reset, with the view and the tester still attached.
    model.addItem(makeItem(QStringLiteral("E")));
    EXPECT_EQ(model.rowCount(), 1);
}

} // namespace
