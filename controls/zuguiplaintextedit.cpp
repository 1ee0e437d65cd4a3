/*
 * Checks each text change against the limit, cuts an overlong text back, and turns the Return key
 * into a signal.
 */
#include "controls/zuguiplaintextedit.h"

#include "framework/zuutilities.h"

#include <QKeyEvent>
#include <QTextCursor>

ZuGuiPlainTextEdit::ZuGuiPlainTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &ZuGuiPlainTextEdit::textHasChanged);
}

void ZuGuiPlainTextEdit::textHasChanged()
{
    if (m_maxLength < 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    // Emits textChanged again; the nested call finds the text within the limit and returns.
    setPlainText(leftWithoutSplitPair(text, m_maxLength));
    moveCursor(QTextCursor::End);
}

void ZuGuiPlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return) {
        emit returnPressed();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
