#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

// Builds one peak file from the audio file at a path, on its own thread at
// the lowest priority, through a reader of its own. Only one builder per
// peak file path runs at a time in the process.
class ZuAudioImageFileThread : public QThread
{
    Q_OBJECT

public:
    enum class Result { Pending, Written, Failed, Stopped };

    // Claims the peak path; false when another builder holds it.
    static bool claim(const QString& peakPath);
    // Whether a builder holds the path.
    static bool isClaimed(const QString& peakPath);

    // For a path claimed by the caller; the claim is released when the build
    // ends or the object goes. pauseMs: pause after each chunk.
    ZuAudioImageFileThread(const QString& audioPath, const QString& peakPath, int pauseMs);
    // Stops and joins the thread; an unfinished file is not kept.
    ~ZuAudioImageFileThread() override;

    // Asks the build to stop after the chunk it works on.
    void stop() { m_running = false; }
    Result result() const { return m_result; }
    // False once the build is over, even while the thread is still ending.
    bool holdsClaim() const { return m_claimHeld; }

protected:
    void run() override;

private:
    Result buildPeakFile();
    void releaseClaim();

    const QString m_audioPath;
    const QString m_peakPath;
    const int m_pauseMs;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_claimHeld{true};
    std::atomic<Result> m_result{Result::Pending};
    // Held by run; taken after a join so that the sanitizer sees the thread end.
    std::mutex m_runMutex;
};
