#pragma once

#include "framework/zuboxresponder.h"
#include <QList>
#include <QStringList>

#include <functional>

// Test side of the box responder: a test queues the answer of each box it
// expects; a box without a queued answer fails the test with its title and
// text and is answered with no button. Answers left over at the end of a
// test fail it too.
namespace orvanta::test {

void installBoxResponder();

// The next message box is answered with this standard button.
void answerNextBox(int button);
// The same, running the action first while the box is open.
void answerNextBox(int button, const std::function<void()>& whileOpen);
// The next message box is answered with its button of that text.
void answerNextBoxWithButton(const QString& name);
// The next input dialog is answered with this text (accepted or cancelled).
void answerNextInput(const QString& text, bool accepted = true);
// The same, running the action first while the dialog is open.
void answerNextInput(const QString& text, bool accepted, const std::function<void()>& whileOpen);
// The next save-file dialog is answered with this path (chosen or cancelled).
void answerNextSaveFile(const QString& path, bool accepted = true);
// The next open-file dialog is answered with this path (chosen or cancelled).
void answerNextOpenFile(const QString& path, bool accepted = true);
// The next folder dialog is answered with this folder (chosen or cancelled).
void answerNextDirectory(const QString& path, bool accepted = true);
// The next list selection is answered with this index (-1 cancels).
void answerNextListSelection(int index);
// The next colour dialog is answered with this colour (an invalid one cancels).
void answerNextColor(const QColor& color);

// Boxes shown since the start of the current test, in order.
QList<ZuBoxRequest> shownBoxes();
// Titles and texts of the boxes shown after the first `from` of them.
QStringList shownBoxTitles(int from);
QStringList shownBoxTexts(int from);
// Number of queued answers not used yet.
int pendingBoxAnswers();

} // namespace orvanta::test
