#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

// A modal box or input dialog about to be shown.
struct ZuBoxRequest
{
    enum Kind { MessageBox, TextInput, SaveFile, ListSelection, ColorDialog, OpenFile, Directory };
    Kind kind = MessageBox;
    int icon = 0;          // Qt message box icon number
    QString title;
    QString text;          // message text, the input dialog's label, or the file dialog's folder
    QString filter;        // the file dialog's name filter
    int buttons = 0;       // standard buttons, or'ed
    int extraButton = 0;   // the extra standard button, 0 for none
    QStringList namedButtons; // buttons with their own texts, in order, or the list's items
    QColor color;          // the colour dialog's starting colour
    bool richText = false; // the message text is markup (its arguments escaped)
};

// The answer that stands in for a user's click.
struct ZuBoxAnswer
{
    int button = 0;        // the standard button pressed
    QString text;          // the text entered into an input dialog, or the file chosen
    bool accepted = false; // input dialog accepted
    QString namedButton;   // the named button pressed, empty for none
    int index = -1;        // the list item picked, -1 for none
    QColor color;          // the colour chosen; invalid when the dialog was cancelled
};

// Process-wide hook through which the box functions ask for an answer instead
// of running a modal loop. Unset in the program; tests and headless runners
// set it, so a box can never hang them.
class ZuBoxResponder
{
public:
    using Handler = std::function<ZuBoxAnswer(const ZuBoxRequest&)>;

    // Installs the handler (an empty one removes it).
    static void setHandler(Handler handler);
    // The installed handler (empty when none), to put back after a
    // handler of one's own.
    static Handler handler();
    // Whether a handler is installed.
    static bool isActive();
    // Asks the installed handler; call only while isActive().
    static ZuBoxAnswer answer(const ZuBoxRequest& request);
};
