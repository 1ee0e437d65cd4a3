#pragma once

#include <QObject>
#include <QPointer>

#include <cstdio>

class QWidget;

// How the stand-alone program ends without dropping the open project's
// edits. Closing the main window asks the project controller's question
// "Save changes to project %1?": Yes saves, No ends without saving, Cancel
// (or a save that failed, whose box said why) keeps the program open with
// every window. Once answered, the plug-in editor windows close and the
// main window closes, which ends the event loop. A termination signal saves
// without asking and without any box, writes a failure to the error stream
// and ends all the same.
class ZuMainWindowEnding : public QObject
{
public:
    // Watches the window's close; errors go to the stream (stderr in the program).
    explicit ZuMainWindowEnding(QWidget* window, std::FILE* errors = stderr);
    ~ZuMainWindowEnding() override;

    // A termination signal: saveWithoutAsking, then every window closes
    // (without the question) and the event loop ends.
    void endOnSignal(int signal);
    // Saves the open project without a question and without a box; a
    // failure goes to the error stream. From here on closing asks nothing.
    bool saveWithoutAsking();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hides every visible plug-in editor window, which closes it.
    static void closePluginEditors();

    QPointer<QWidget> m_window;
    std::FILE* m_errors;
    bool m_ending = false;
};
