#include "controls/zuguiplaintextedit.h"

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
    int length = m_maxLength;
    // Never keep half of a surrogate pair.
    if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    setPlainText(text.left(length));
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
