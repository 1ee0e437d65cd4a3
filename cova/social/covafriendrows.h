#pragma once

#include <QVariant>

class QColor;
class QEvent;
class QObject;
class QRect;
class QTableView;
class ZuTableItem;

// What the friends list and the inbox and outbox lists share: the roles
// their rows answer, their separator lines and the width of their shown
// scroll bar.

// Roles 257 and 258 the two codes, 259 to 262 city, location, language and
// instruments of a buddy row; an invalid variant for anything else.
QVariant friendRowData(const ZuTableItem* item, int role);

// Draws a line in the colour at the top of every visible row of the
// exposed rectangle except a row at the viewport's top, stopping the
// scroll-bar width short of the rectangle's right edge.
void paintRowSeparators(QTableView* view, const QRect& exposed, const QColor& color, int scrollBarWidth);

// For a show or hide event of the view's vertical scroll bar: its width
// while shown, else 0. Other events leave the width as it was.
int scrollBarWidthAfter(QTableView* view, QObject* object, QEvent* event, int width);
