#include "support/testboxes.h"

#include <gtest/gtest.h>
#include <QMutex>
#include <deque>

namespace orvanta::test {
namespace {

struct State
{
    QMutex mutex;
    std::deque<ZuBoxAnswer> answers;
    std::deque<ZuBoxRequest::Kind> kinds;
    QList<ZuBoxRequest> shown;
};

State& state()
{
    static State s;
    return s;
}

ZuBoxAnswer respond(const ZuBoxRequest& request)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.shown.append(request);
    if (s.answers.empty() || s.kinds.front() != request.kind) {
        const char* kind = request.kind == ZuBoxRequest::TextInput ? "input dialog"
                           : request.kind == ZuBoxRequest::SaveFile ? "save-file dialog"
                           : request.kind == ZuBoxRequest::ListSelection ? "list selection"
                                                                     : "message box";
        ADD_FAILURE() << "unexpected " << kind
                      << " \"" << request.title.toStdString() << "\": " << request.text.toStdString();
        return {};
    }
    ZuBoxAnswer answer = s.answers.front();
    s.answers.pop_front();
    s.kinds.pop_front();
    return answer;
}

// Resets the queue around every test and fails a test that left answers unused.
class BoxListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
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
        s.shown.clear();
    }
};

} // namespace

void installBoxResponder()
{
    ZuBoxResponder::setHandler(respond);
    ::testing::UnitTest::GetInstance()->listeners().Append(new BoxListener);
}

void answerNextBox(int button)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    ZuBoxAnswer a;
    a.button = button;
    s.answers.push_back(a);
    s.kinds.push_back(ZuBoxRequest::MessageBox);
}

void answerNextBoxWithButton(const QString& name)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    ZuBoxAnswer a;
    a.namedButton = name;
    s.answers.push_back(a);
    s.kinds.push_back(ZuBoxRequest::MessageBox);
}

void answerNextInput(const QString& text, bool accepted)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    ZuBoxAnswer a;
    a.text = text;
    a.accepted = accepted;
    s.answers.push_back(a);
    s.kinds.push_back(ZuBoxRequest::TextInput);
}

void answerNextSaveFile(const QString& path, bool accepted)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    ZuBoxAnswer a;
    a.text = path;
    a.accepted = accepted;
    s.answers.push_back(a);
    s.kinds.push_back(ZuBoxRequest::SaveFile);
}

void answerNextListSelection(int index)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    ZuBoxAnswer a;
    a.index = index;
    s.answers.push_back(a);
    s.kinds.push_back(ZuBoxRequest::ListSelection);
}

QList<ZuBoxRequest> shownBoxes()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.shown;
}

int pendingBoxAnswers()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return static_cast<int>(s.answers.size());
}

} // namespace orvanta::test
