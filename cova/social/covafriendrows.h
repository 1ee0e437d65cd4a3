#pragma once

#include <QVariant>

#include <functional>

class IZuItemDelegateClient;
class IZuTableModelClient;
class QColor;
class QEvent;
class QHeaderView;
class QObject;
class QPainter;
class QRect;
class QString;
class QTableView;
class ZuTableItem;
class ZuTableModel;

// What the friends list and the inbox and outbox lists share: the roles
// their rows answer, their separator lines and the width of their shown
// scroll bar.

// Makes the list's one-column model (titled "Project Members") and item
// painter, both with the list as client, and sets the list up: the header
// when given becomes its own (else its header hides), no grid, no
// horizontal scroll bar, single selection, rows of the height.
ZuTableModel* setUpFriendRows(QTableView* list, IZuTableModelClient* modelClient,
                              IZuItemDelegateClient* delegateClient, QHeaderView* header, int rowHeight);
// For a list that is its own model and painter client.
template <class List>
ZuTableModel* setUpFriendRows(List* list, QHeaderView* header, int rowHeight)
{
    return setUpFriendRows(list, list, list, header, rowHeight);
}

// After a rebuild: the first row the test accepts becomes the model's and
// the view's choice, or no row is chosen in either; its item, or null.
ZuTableItem* chooseRowAgain(QTableView* list, ZuTableModel* model, const std::function<bool(const ZuTableItem*)>& same);

// Draws the text left and top aligned in the rectangle, shortened to its
// width in the painter's font.
void drawElidedText(QPainter* painter, const QRect& rect, const QString& text);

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

// Draws a fixed column title of the friends tab's headers: left aligned and
// vertically centred between the left and right (inclusive) edges, over
// the section's height, in the painter's pen and font.
void drawHeaderTitle(QPainter* painter, const QRect& section, const QString& text, int left, int right);
