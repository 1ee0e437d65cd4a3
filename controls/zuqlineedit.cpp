/*
 * Clears the field on Escape and signals it, and swallows Escape's release as well.
 */
#include "controls/zuqlineedit.h"

#include <QKeyEvent>

ZuQLineEdit::ZuQLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void ZuQLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    clear();
    event->accept();
    emit clearKeyPressed();
}

void ZuQLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted, so that the release does not reach the parent widget.
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}
