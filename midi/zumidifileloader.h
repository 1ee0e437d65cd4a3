#pragma once

#include <QString>

#include <functional>
#include <memory>

class ZuMidiFile;
class ZuMidiFileReader;

// Reads MIDI files on a worker thread, so that a large file never holds up
// the thread that wants it (the GUI thread, for clips).
class ZuMidiFileLoader
{
public:
    // Files up to this size are read at once by the caller: at most about
    // 90,000 events, a few milliseconds.
    static constexpr qint64 kReadAtOnceBytes = 256 * 1024;

    // Gets the loaded file (the one reference, now the callee's) or null
    // when the file did not read (the reason is reported).
    using Done = std::function<void(ZuMidiFile* file)>;
    using ReaderFactory = std::function<std::unique_ptr<ZuMidiFileReader>()>;
    // Runs on the thread that read, after a read that found events and
    // before done: what the caller makes of the events there never holds up
    // its own thread. It hands its result to done through its own captures;
    // a long one stops when the reader says it is cancelled.
    using Prepare = std::function<void(ZuMidiFileReader& reader)>;

    // Reads the file on a worker thread and calls done on the application
    // object's thread; without an application object it reads at once. A
    // read still running when the application object goes is abandoned,
    // so it never holds up the program's end, and done is not called.
    static void load(const QString& path, const Done& done, const Prepare& prepare = Prepare());
    // Whether a file is large enough to be read on a worker.
    static bool readsAside(const QString& path);
    // Says why a file did not read: in the log, and as "<file>: <reason>"
    // on the application object's status line. GUI thread.
    static void reportFailure(const QString& path, const QString& reason);
    // Makes the readers of later loads, on the thread that calls load (tests
    // see through it which thread reads); an empty function restores the
    // plain reader.
    static void setReaderFactory(const ReaderFactory& factory);
};
