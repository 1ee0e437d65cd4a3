#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QtGlobal>

class CovaMessageDialogView;
class IZuItemDelegateClient;
class QColor;
class QGuiImage;
class QGuiValue;
class QLabel;
class QValidator;
class QWidget;
class QStringList;
class ZuGuiColorButton;
class ZuGuiMovie;
class ZuGuiTableView;
class ZuMediaProjectBuddy;
class ZuMediaProjectClient;
class ZuQLineEdit;
class ZuTableModel;

// The shared look of the collaboration views: fonts, widget factories, the
// scroll-bar style sheet and the presence code of a buddy.

// "Segoe UI" at a pixel size, new on each call.
QFont normalFont();       // 11 px
QFont mediumFont();       // 12 px
QFont boldFont();         // 11 px bold
QFont smallBoldFont();    // 9 px bold
QFont largeBoldFont();    // 13 px bold
QFont captionBoldFont();  // 9 px bold, the same font as smallBoldFont

// Factories: each widget belongs to its parent.

// A fixed-size label showing the text as plain text.
QLabel* createLabel(QWidget* parent, const QString& text, const QFont& font, int width, int height,
                    const QString& styleSheet, Qt::Alignment alignment);
// The grey line edit; the validator (may be null) is not owned.
ZuQLineEdit* createLineEdit(QWidget* parent, const QFont& font, const QSize& size, int maxLength,
                            QValidator* validator);
// The blue-grey button, bound to the value when one is given.
ZuGuiColorButton* createColorButton(QWidget* parent, QGuiValue* value, const QString& text, const QFont& font,
                                    const QSize& size);
ZuGuiColorButton* createColorButton(QWidget* parent, const QString& text, const QFont& font, const QSize& size);
// A hidden message dialog covering the parent that will send a message of
// the type between the ids; null without a parent or a client.
CovaMessageDialogView* createMessageDialog(QWidget* parent, const QString& title, ZuMediaProjectClient* client,
                                           int messageType, quint64 senderId, quint64 receiverId,
                                           quint64 projectId);

// The 200 x 20 "tabSwitch.png" strip of the full-tab pages' left column, in
// their colours, with a drop shadow of 2, at (0, top).
ZuGuiMovie* createTabSwitch(QWidget* parent, const QStringList& texts, QGuiValue* value, int top);

// The "toolbar.png" band at (0, 0) of a full-tab social page.
QGuiImage* createPageToolbar(QWidget* page);

// Places the left-hand list of a full-tab social page below its tab strip
// (which stands 4 below the toolbar): 200 wide, 6 below the toolbar and the
// strip, its own height shortened by the strip and 2.
void placeSideList(QWidget* list, int toolbarHeight, int stripHeight);

// The table of a one-column list of users or chats: transparent, in the
// font, without grid, headers or horizontal scroll bar, single item
// selection, showing the model through an item delegate of the client that
// marks the selection in that colour.
ZuGuiTableView* createListTable(QWidget* parent, ZuTableModel* model, IZuItemDelegateClient* client,
                                const QFont& font, const QColor& selection);

// The application's vertical scroll-bar style sheet.
QString scrollBarStyleSheet();
// Draws the widget's style-sheet background; for a paint event of a plain
// QWidget subclass, which draws none of its own.
void paintStyledBackground(QWidget* widget);

// Icon index of a buddy's presence: 0 none (or no record), 1 or 2 when one
// side counts (2 when the record's flag is set), 3 when both do.
int onlineStateCode(const ZuMediaProjectBuddy* buddy);
