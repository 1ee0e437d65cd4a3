// The table model kit: ragged and empty tables, the roles and header data,
// the selected row, and how clearing releases items inside one reset.
#include "views/modelsignals.h"

#include "views/izutablemodelclient.h"
#include "views/zutableitem.h"
#include "views/zutablemodel.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// One above Qt::UserRole, which is 256; the number reappears in the client's expected text "client
// sized 257".
constexpr int kUserRole = 257;

// Initialised before main() runs and thus before the tests. The call matters, not the bool, which
// nothing reads.
[[maybe_unused]] const bool kLayoutTypes = orvanta::test::registerLayoutSignalTypes();

// Answers every role it is asked with a text naming the role.
class RecordingClient : public IZuTableModelClient
{
public:
    // The reply carries both the item's text and the role number, so an expected string proves
    // which item was handed over and for which role.
    QVariant data(ZuTableItem* item, int role) override
    {
        m_asked.append(role);
        return QStringLiteral("client %1 %2").arg(item->text()).arg(role);
    }

    // Roles in the order they reached the client; a role missing here was answered by the model
    // itself.
    QList<int> m_asked;
};

// Returns an item with one reference, held by the caller. Adding it to an existing column hands
// that reference to the model; if the column does not exist, the caller keeps it and must release
// the item.
ZuTableItem* makeItem(const QString& text)
{
    auto* item = new ZuTableItem(nullptr);
    item->setText(text);
    return item;
}

TEST(TableModel, ZeroColumns)
{
    ZuTableModel model(nullptr, nullptr, 0);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    ZuTableItem* item = makeItem(QStringLiteral("a"));
    // Column 0 does not exist here, so the add is refused without a layoutChanged signal.
    model.addItem(item, 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_TRUE(layouts.isEmpty());
    EXPECT_TRUE(model.columnItems(0).isEmpty());
    // Still the caller's.
    EXPECT_EQ(item->referenceCount(), 1);
    item->release();
}

// Column 0 gets three items and column 1 just one. The row count follows the longest column, and
// the cells missing from the shorter one have neither an index nor an item.
TEST(TableModel, RaggedColumns)
{
    ZuTableModel model(nullptr, nullptr, 2);
    ZuTableItem* a0 = makeItem(QStringLiteral("a0"));
    model.addItem(a0, 0);
    model.addItem(makeItem(QStringLiteral("a1")), 0);
    model.addItem(makeItem(QStringLiteral("a2")), 0);
    ZuTableItem* b0 = makeItem(QStringLiteral("b0"));
    model.addItem(b0, 1);

    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    struct Case
    {
        int row;
        int column;
        const char* text; // null: no cell
    };
    // Beyond the three filled cells, the list covers the gap under b0, a row past the end, a
    // negative row and a column past the end.
    const Case cases[] = {
        {0, 0, "a0"}, {2, 0, "a2"}, {0, 1, "b0"}, {1, 1, nullptr}, {2, 1, nullptr},
        {3, 0, nullptr}, {-1, 0, nullptr}, {0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        const QModelIndex index = model.index(c.row, c.column);
        ZuTableItem* item = model.item(c.row, c.column);
        if (!c.text) {
            EXPECT_FALSE(index.isValid());
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_TRUE(index.isValid());
        ASSERT_NE(item, nullptr);
        // internalPointer() is a void pointer, so the item is converted to ZuModelItem first: with
        // base classes involved, the two pointer types need not hold the same value for one
        // object.
        EXPECT_EQ(index.internalPointer(), static_cast<ZuModelItem*>(item));
        EXPECT_EQ(model.data(index).toString(), QLatin1String(c.text));
    }
    EXPECT_EQ(model.columnItems(1), QList<ZuTableItem*>{b0});
    EXPECT_TRUE(model.columnItems(2).isEmpty());

    // A table: nothing below a valid parent.
    const QModelIndex cell = model.index(0, 0);
    EXPECT_EQ(model.rowCount(cell), 0);
    EXPECT_EQ(model.columnCount(cell), 0);
    EXPECT_FALSE(model.index(0, 0, cell).isValid());
    // The cast selects the base's parent(index), whatever the model class itself offers under that
    // name.
    EXPECT_FALSE(static_cast<QAbstractItemModel&>(model).parent(cell).isValid());
    // The count is still 1: the model took over the creator's reference and did not add its own.
    EXPECT_EQ(a0->referenceCount(), 1);
}

TEST(TableModel, DataRoles)
{
    // Declared before the model that uses it, so it is destroyed after it.
    RecordingClient client;
    ZuTableModel model(nullptr, &client, 1);
    ZuTableModel bare(nullptr, nullptr, 1);
    ZuTableItem* plain = makeItem(QStringLiteral("plain"));
    plain->setAlignment(Qt::AlignVCenter);
    plain->setBackgroundColor(QColor(1, 2, 3));
    plain->setForegroundColor(QColor(4, 5, 6));
    model.addItem(plain, 0);
    ZuTableItem* sized = makeItem(QStringLiteral("sized"));
    sized->setSizeHint(QSize(30, 40));
    model.addItem(sized, 0);
    bare.addItem(makeItem(QStringLiteral("bare")), 0);

    struct Case
    {
        const char* what;
        ZuTableModel* model;
        int row;
        int role;
        QVariant expected;
    };
    // Text, alignment and colours come from the item. A size hint comes from the item if set and
    // otherwise from the client, where 13 is the number of Qt::SizeHintRole. Without a client the
    // answer is an invalid QVariant, whereas an unset colour is a valid QVariant holding an
    // invalid QColor.
    const Case cases[] = {
        {"display", &model, 0, Qt::DisplayRole, QStringLiteral("plain")},
        {"alignment", &model, 0, Qt::TextAlignmentRole, int(Qt::AlignVCenter)},
        {"background", &model, 0, Qt::BackgroundRole, QColor(1, 2, 3)},
        {"foreground", &model, 0, Qt::ForegroundRole, QColor(4, 5, 6)},
        {"size hint unset goes to the client", &model, 0, Qt::SizeHintRole, QStringLiteral("client plain 13")},
        {"size hint set", &model, 1, Qt::SizeHintRole, QSize(30, 40)},
        {"user role", &model, 1, kUserRole, QStringLiteral("client sized 257")},
        {"size hint without a client", &bare, 0, Qt::SizeHintRole, QVariant()},
        {"user role without a client", &bare, 0, kUserRole, QVariant()},
        {"unset colour", &bare, 0, Qt::BackgroundRole, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.model->data(c.model->index(c.row, 0), c.role), c.expected);
    }
    // Two requests in all: the unset size hint and the user role. The other cases on this model,
    // including the size hint that was set, never got as far as the client.
    EXPECT_EQ(client.m_asked, (QList<int>{Qt::SizeHintRole, kUserRole}));
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
}

TEST(TableModel, HeaderData)
{
    ZuTableModel model(nullptr, nullptr, 2);
    model.setColumnTitle(0, QStringLiteral("Name"));
    model.setColumnSize(1, QSize(80, 20));
    model.setColumnColor(1, QColor(9, 9, 9));
    // Unknown columns are ignored.
    model.setColumnTitle(2, QStringLiteral("none"));
    model.setColumnTitle(-1, QStringLiteral("none"));

    struct Case
    {
        const char* what;
        int section;
        Qt::Orientation orientation;
        int role;
        QVariant expected;
    };
    // Size and colour have defaults, and an untitled column yields an empty string, not a number.
    // Section 2 is past the two columns and falls through to Qt's base class, which numbers
    // sections from 1: 2 + 1 = 3 for the display role and nothing for the background.
    const Case cases[] = {
        {"title", 0, Qt::Horizontal, Qt::DisplayRole, QStringLiteral("Name")},
        {"vertical header reads the column", 0, Qt::Vertical, Qt::DisplayRole, QStringLiteral("Name")},
        {"untitled", 1, Qt::Horizontal, Qt::DisplayRole, QString()},
        {"default size", 0, Qt::Horizontal, Qt::SizeHintRole, QSize(-1, -1)},
        {"size", 1, Qt::Horizontal, Qt::SizeHintRole, QSize(80, 20)},
        {"default colour", 0, Qt::Horizontal, Qt::BackgroundRole, QColor(255, 0, 0, 255)},
        {"colour", 1, Qt::Horizontal, Qt::BackgroundRole, QColor(9, 9, 9)},
        {"other role", 0, Qt::Horizontal, Qt::ForegroundRole, QVariant()},
        {"past the end: the base's number", 2, Qt::Horizontal, Qt::DisplayRole, 3},
        {"past the end: no colour", 2, Qt::Horizontal, Qt::BackgroundRole, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model.headerData(c.section, c.orientation, c.role), c.expected);
    }
}

TEST(TableModel, SelectedRow)
{
    ZuTableModel model(nullptr, nullptr, 2);
    ZuTableItem* a = makeItem(QStringLiteral("a"));
    ZuTableItem* b = makeItem(QStringLiteral("b"));
    model.addItem(a, 0);
    model.addItem(b, 0);
    model.addItem(makeItem(QStringLiteral("c")), 1);

    EXPECT_EQ(model.selectedRow(), -1);
    EXPECT_EQ(model.selectedItem(0), nullptr);
    // The result tells whether the row changed. No selection is -1, so setting -1 at the start
    // returns false, as does setting row 1 a second time.
    EXPECT_FALSE(model.setSelectedRow(-1));
    EXPECT_TRUE(model.setSelectedRow(1));
    EXPECT_FALSE(model.setSelectedRow(1));
    EXPECT_EQ(model.selectedItem(0), b);
    // The selected row is 1, but column 1 holds a single item at row 0.
    EXPECT_EQ(model.selectedItem(1), nullptr); // past the shorter column
    EXPECT_EQ(model.selectedItem(2), nullptr);
    EXPECT_TRUE(model.setSelectedRow(0));
    EXPECT_EQ(model.selectedItem(0), a);
}

// Clearing is one model reset, so views drop their indexes before the
// items go; the selected row stays for the view to select again.
TEST(TableModel, ClearReleasesInsideOneReset)
{
    // Column 1 stays empty, so clearing also meets a column with nothing to release between two
    // filled ones.
    ZuTableModel model(nullptr, nullptr, 3);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    ZuTableItem* retained = makeItem(QStringLiteral("kept"));
    // The second reference keeps the item alive through the clear: the count goes from 2 to 1 when
    // the model lets go.
    retained->retain();
    // A QPointer turns null when its object is deleted, so it shows that the model held the last
    // reference.
    QPointer<ZuTableItem> dropped = makeItem(QStringLiteral("dropped"));
    model.addItem(retained, 0);
    model.addItem(dropped, 2);
    // One layoutChanged for each item added. The count must still be 2 after the clear, which
    // announces itself by the reset signals alone.
    EXPECT_EQ(layouts.size(), 2);
    model.setSelectedRow(0);

    // The items are still there when the views hear of the reset.
    int rowsWhenAboutToReset = -1;
    // The lambda runs directly inside clear(), so it sees the model at the moment of the signal.
    // It finds 1 item in column 2; had the items been released first, it would find 0.
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset,
                     [&] { rowsWhenAboutToReset = model.columnItems(2).size(); });
    model.clear();
    EXPECT_EQ(layouts.size(), 2);
    EXPECT_EQ(aboutToReset.size(), 1);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(rowsWhenAboutToReset, 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.selectedRow(), 0);
    EXPECT_EQ(retained->referenceCount(), 1);
    EXPECT_TRUE(dropped.isNull());
    retained->release();
}

TEST(TableModel, DestroyingReleasesItems)
{
    ZuTableItem* retained = makeItem(QStringLiteral("kept"));
    retained->retain();
    QPointer<ZuTableItem> dropped = makeItem(QStringLiteral("dropped"));
    {
        // The inner scope ends the model's life before the checks. The destructor has to drop one
        // reference per item, just as clear() does.
        ZuTableModel model(nullptr, nullptr, 1);
        model.addItem(retained, 0);
        model.addItem(dropped, 0);
    }
    EXPECT_EQ(retained->referenceCount(), 1);
    EXPECT_TRUE(dropped.isNull());
    retained->release();
}

// Tables keep Qt's model contract while their columns are equally long:
// a one-column list while filled and cleared, two columns once filled. An
// attached view keeps no selection across a clear.
TEST(TableModel, ModelContract)
{
    ZuTableModel list(nullptr, nullptr, 1);
    // Attached while the list is empty, so it follows the adds, the clear and the refill as they
    // happen. In Fatal mode a broken rule ends the whole test program.
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const char* text : {"a", "b", "c"})
        list.addItem(makeItem(QLatin1String(text)), 0);
    list.clear();
    list.addItem(makeItem(QStringLiteral("again")), 0);

    ZuTableModel model(nullptr, nullptr, 2);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            model.addItem(makeItem(QStringLiteral("%1.%2").arg(row).arg(column)), column);
    }
    // Attached only after filling: between the two adds of a row the columns differ in length, and
    // the contract is claimed for equal columns alone.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTableView view;
    view.setModel(&model);
    view.selectionModel()->setCurrentIndex(model.index(1, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Without a selection to begin with, the checks after the clear would pass without proving
    // anything.
    ASSERT_TRUE(view.selectionModel()->hasSelection());
    model.clear();
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_FALSE(view.selectionModel()->currentIndex().isValid());
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
