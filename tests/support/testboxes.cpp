/*
 * Answers the program's boxes from a queue that the test fills beforehand. Each answerNext
 * function builds an answer and enqueues it with the kind of box it is meant for. respond(),
 * installed as the handler, notes every request and takes the front entry if the kinds agree. A
 * listener empties the shared state around each test, so neither answers nor shown boxes leak into
 * the next one. The state is guarded by one mutex, which is never held while an action runs.
 */
#include "support/testboxes.h"

#include <gtest/gtest.h>
#include <QMutex>
#include <deque>

namespace orvanta::test {
namespace {

// The three queues run in parallel: entry n of each belongs to the same expected box, so they are
// pushed, popped and cleared together under the mutex.
struct State
{
    QMutex mutex;
    std::deque<ZuBoxAnswer> answers;
    std::deque<ZuBoxRequest::Kind> kinds;
    std::deque<std::function<void()>> actions;
    QList<ZuBoxRequest> shown;
};

State& state()
{
    static State s;
    return s;
}

void enqueue(ZuBoxRequest::Kind kind, const ZuBoxAnswer& answer, const std::function<void()>& whileOpen = {})
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.answers.push_back(answer);
    s.kinds.push_back(kind);
    s.actions.push_back(whileOpen);
}

ZuBoxAnswer respond(const ZuBoxRequest& request)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // The action may show boxes of its own, so it runs unlocked.
    s.shown.append(request);
    // Order matters across kinds. With a save-file answer in front, a message box fails the test
    // and leaves the queue as it was, so that answer still counts as pending and fails the test
    // again at its end unless a save-file dialog uses it.
    if (s.answers.empty() || s.kinds.front() != request.kind) {
        const char* kind = request.kind == ZuBoxRequest::TextInput ? "input dialog"
                           : request.kind == ZuBoxRequest::SaveFile ? "save-file dialog"
                           : request.kind == ZuBoxRequest::OpenFile ? "open-file dialog"
                           : request.kind == ZuBoxRequest::Directory ? "folder dialog"
                           : request.kind == ZuBoxRequest::ListSelection ? "list selection"
                           : request.kind == ZuBoxRequest::ColorDialog ? "colour dialog"
                                                                     : "message box";
        ADD_FAILURE() << "unexpected " << kind
                      << " \"" << request.title.toStdString() << "\": " << request.text.toStdString();
        return {};
    }
    ZuBoxAnswer answer = s.answers.front();
    const std::function<void()> whileOpen = s.actions.front();
    // Popped before the action runs, so a box the action opens gets the next entry and not this
    // one again.
    s.answers.pop_front();
    s.kinds.pop_front();
    s.actions.pop_front();
    // The mutex is not recursive: an action that shows a box or queues an answer would deadlock if
    // it were still held.
    lock.unlock();
    if (whileOpen)
        whileOpen();
    return answer;
}

// Resets the queue around every test and fails a test that left answers unused.
class BoxListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Counted before reset() clears the queue; pendingBoxAnswers() takes the lock itself, so
        // it must not be held here.
        const int left = pendingBoxAnswers();
        if (left > 0)
            ADD_FAILURE() << left << " queued box answer(s) were not used";
        reset();
    }
    static void reset()
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.answers.clear();
        s.kinds.clear();
        s.actions.clear();
        s.shown.clear();
    }
};

} // namespace

// Meant to be called once, before the tests run: each call appends another listener, which
// GoogleTest then owns.
void installBoxResponder()
{
    ZuBoxResponder::setHandler(respond);
    ::testing::UnitTest::GetInstance()->listeners().Append(new BoxListener);
}

void answerNextBox(int button)
{
    answerNextBox(button, {});
}

void answerNextBox(int button, const std::function<void()>& whileOpen)
{
    ZuBoxAnswer a;
    a.button = button;
    enqueue(ZuBoxRequest::MessageBox, a, whileOpen);
}

void answerNextBoxWithButton(const QString& name)
{
    ZuBoxAnswer a;
    a.namedButton = name;
    enqueue(ZuBoxRequest::MessageBox, a);
}

void answerNextInput(const QString& text, bool accepted)
{
    answerNextInput(text, accepted, {});
}

void answerNextInput(const QString& text, bool accepted, const std::function<void()>& whileOpen)
{
    ZuBoxAnswer a;
    a.text = text;
    a.accepted = accepted;
    enqueue(ZuBoxRequest::TextInput, a, whileOpen);
}

void answerNextSaveFile(const QString& path, bool accepted)
{
    ZuBoxAnswer a;
    a.text = path;
    a.accepted = accepted;
    enqueue(ZuBoxRequest::SaveFile, a);
}

void answerNextOpenFile(const QString& path, bool accepted)
{
    ZuBoxAnswer a;
    a.text = path;
    a.accepted = accepted;
    enqueue(ZuBoxRequest::OpenFile, a);
}

void answerNextDirectory(const QString& path, bool accepted)
{
    ZuBoxAnswer a;
    a.text = path;
    a.accepted = accepted;
    enqueue(ZuBoxRequest::Directory, a);
}

void answerNextListSelection(int index)
{
    ZuBoxAnswer a;
    a.index = index;
    enqueue(ZuBoxRequest::ListSelection, a);
}

void answerNextColor(const QColor& color)
{
    ZuBoxAnswer a;
    a.color = color;
    enqueue(ZuBoxRequest::ColorDialog, a);
}

QList<ZuBoxRequest> shownBoxes()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.shown;
}

// A test can note the size of shownBoxes() before a step and pass it here. With 2 noted and 5
// shown now, the last three titles come back; with nothing new the list is empty.
QStringList shownBoxTitles(int from)
{
    QStringList titles;
    for (const ZuBoxRequest& box : shownBoxes().mid(from))
        titles << box.title;
    return titles;
}

QStringList shownBoxTexts(int from)
{
    QStringList texts;
    for (const ZuBoxRequest& box : shownBoxes().mid(from))
        texts << box.text;
    return texts;
}

int pendingBoxAnswers()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return static_cast<int>(s.answers.size());
}

} // namespace orvanta::test
