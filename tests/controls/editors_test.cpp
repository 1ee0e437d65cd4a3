// The thin editors: the message editor's limit and Return key, the line
// edit's Escape and the frameless table view.
#include "controls/controltestkit.h"
#include "controls/zuguiplaintextedit.h"
#include "controls/zuguitableview.h"
#include "controls/zuqlineedit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvanta::test;

namespace {

constexpr int kMessageLimit = 500;

} // namespace

TEST(ZuGuiPlainTextEdit, KeepsTheFirstCharactersUpToTheLimit)
{
    ZuGuiPlainTextEdit editor;
    editor.setMaxLength(kMessageLimit);
    // The text fills the limit exactly, so the next typed character is the first one too many. It
    // must neither appear nor move the cursor.
    editor.setPlainText(QString(kMessageLimit, QLatin1Char('a')));
    editor.moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor, "b");
    EXPECT_EQ(editor.toPlainText(), QString(kMessageLimit, QLatin1Char('a')));
    EXPECT_EQ(editor.textCursor().position(), kMessageLimit);

    // Two different letters show which end is cut: of the 600 characters the 300 x and the first
    // 200 y remain.
    const QString longText = QString(300, QLatin1Char('x')) + QString(300, QLatin1Char('y'));
    editor.clear();
    QApplication::clipboard()->setText(longText);
    editor.paste();
    EXPECT_EQ(editor.toPlainText(), longText.left(kMessageLimit));
    EXPECT_TRUE(editor.textCursor().atEnd());

    // A cut that would split a surrogate pair keeps the whole character out.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    ASSERT_EQ(smiley.size(), 2);
    // The character takes two UTF-16 units. After "abcd" a limit of 5 would fall between them, so
    // only four units are kept; after "abc" the pair ends exactly at 5 and stays, and just the "e"
    // is dropped.
    editor.setMaxLength(5);
    editor.setPlainText("abcd" + smiley + "e");
    EXPECT_EQ(editor.toPlainText(), "abcd");
    editor.setPlainText("abc" + smiley + "e");
    EXPECT_EQ(editor.toPlainText(), "abc" + smiley);

    // Without a limit nothing is cut.
    editor.setMaxLength(-1);
    editor.setPlainText(longText);
    EXPECT_EQ(editor.toPlainText(), longText);
}

TEST(ZuGuiPlainTextEdit, ReturnSendsInsteadOfBreakingTheLine)
{
    ZuGuiPlainTextEdit editor;
    editor.setPlainText("hello");
    editor.moveCursor(QTextCursor::End);
    QSignalSpy returned(&editor, &ZuGuiPlainTextEdit::returnPressed);
    // The cases share one editor and one spy, so the counts add up and the order matters. Return
    // and Shift+Return each raise the count and leave the text alone; Enter on the keypad leaves
    // the count at 2 and breaks the line.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int signals_;
        const char* text;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 1, "hello"},
        {Qt::Key_Return, Qt::ShiftModifier, 2, "hello"},
        {Qt::Key_Enter, Qt::KeypadModifier, 2, "hello\n"},
    };
    for (const auto& c : cases) {
        QTest::keyClick(&editor, c.key, c.modifiers);
        EXPECT_EQ(returned.count(), c.signals_) << c.key;
        EXPECT_EQ(editor.toPlainText(), c.text) << c.key;
    }
}

TEST(ZuQLineEdit, EscapeEmptiesOnce)
{
    ZuQLineEdit edit;
    edit.setText("search");
    QSignalSpy cleared(&edit, &ZuQLineEdit::clearKeyPressed);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(cleared.count(), 1);
    // Typing after the Escape works normally and must not raise the signal again, so the count
    // stays at 1.
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_EQ(cleared.count(), 1);
}

TEST(ZuGuiTableView, PaintsNoFrameButItsCells)
{
    QStandardItemModel model(3, 2);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            auto* item = new QStandardItem;
            item->setBackground(QColor(0, 128, 255));
            model.setItem(row, column, item);
        }
    }
    ZuGuiTableView view;
    // A plain table with the same settings serves as the control: its red pixel proves that the
    // probed point really lies on a frame.
    QTableView plain;
    for (QTableView* table : {static_cast<QTableView*>(&view), &plain}) {
        table->setModel(&model);
        table->setFrameStyle(QFrame::Box | QFrame::Plain);
        table->setLineWidth(3);
        table->resize(200, 120);
        QPalette palette = table->palette();
        // A plain box frame is drawn in the WindowText colour, so red marks it clearly against the
        // white window and the blue cells.
        palette.setColor(QPalette::WindowText, Qt::red);
        palette.setColor(QPalette::Window, Qt::white);
        table->setPalette(palette);
        table->show();
    }
    const QImage frameless = grabImage(&view);
    const QImage framed = grabImage(&plain);
    // The frame is 3 pixels wide and covers columns 0 to 2; column 1 at half of the height 120 is
    // inside it and away from the corners.
    EXPECT_EQ(framed.pixelColor(1, 60), QColor(Qt::red));
    EXPECT_NE(frameless.pixelColor(1, 60), QColor(Qt::red));
    // The cells are painted as usual.
    const QPoint cell = view.viewport()->mapTo(&view, view.visualRect(model.index(1, 1)).center());
    EXPECT_EQ(frameless.pixelColor(cell), QColor(0, 128, 255));
}
