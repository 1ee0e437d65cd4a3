#include "midi/zumidifileloader.h"

#include "framework/zuapplication.h"
#include "midi/zumidifile.h"
#include "midi/zumidifilereader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Set and read on the thread that calls load.
ZuMidiFileLoader::ReaderFactory& readerFactory()
{
    static ZuMidiFileLoader::ReaderFactory factory;
    return factory;
}

std::unique_ptr<ZuMidiFileReader> newReader()
{
    const ZuMidiFileLoader::ReaderFactory& factory = readerFactory();
    return factory ? factory() : std::make_unique<ZuMidiFileReader>();
}

// The flag the reads of the running application object look at; set when
// it goes, before it waits for the pool's workers. Application thread.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
CancelFlag& currentCancelFlag()
{
    static CancelFlag flag;
    return flag;
}

void abandonReads()
{
    if (CancelFlag flag = std::move(currentCancelFlag()))
        flag->store(true);
}

// Each application object gets a flag of its own: the routine runs as it
// goes, first among the things it waits for.
CancelFlag cancelFlagForReads()
{
    CancelFlag& flag = currentCancelFlag();
    if (!flag) {
        flag = std::make_shared<std::atomic<bool>>(false);
        qAddPostRoutine(abandonReads);
    }
    return flag;
}

// The file object over a finished read, made on the thread that gets it.
ZuMidiFile* fileOf(const QString& path, ZuMidiFileReader& reader, bool read)
{
    if (!read) {
        ZuMidiFileLoader::reportFailure(path, reader.errorString());
        return nullptr;
    }
    auto* file = new ZuMidiFile(path);
    file->takeRead(reader, read);
    return file;
}

// Reads finished on a worker wait here for the application object's thread.
// This lock, not only Qt's event queue, orders a read before its result is
// used: the thread checker cannot see Qt's own locks.
struct FinishedRead
{
    std::shared_ptr<ZuMidiFileReader> reader;
    QString path;
    ZuMidiFileLoader::Done done;
    bool read = false;
};

std::mutex& finishedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<FinishedRead>& finishedReads()
{
    static std::vector<FinishedRead> reads;
    return reads;
}

void deliverFinishedReads()
{
    std::vector<FinishedRead> ready;
    {
        std::lock_guard<std::mutex> lock(finishedMutex());
        ready.swap(finishedReads());
    }
    for (const FinishedRead& finished : ready)
        finished.done(fileOf(finished.path, *finished.reader, finished.read));
}

} // namespace

void ZuMidiFileLoader::load(const QString& path, const Done& done, const Prepare& prepare)
{
    std::shared_ptr<ZuMidiFileReader> reader = newReader();
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        const bool read = reader->read(path);
        if (read && prepare)
            prepare(*reader);
        done(fileOf(path, *reader, read));
        return;
    }
    // The application object outlives the pool's workers (its destructor
    // waits for them), so the result always has somewhere to go; an
    // abandoned read has none to go to.
    const CancelFlag cancel = cancelFlagForReads();
    reader->setCancelFlag(cancel.get());
    QThreadPool::globalInstance()->start([application, reader, path, done, prepare, cancel] {
        const bool read = reader->read(path);
        if (read && prepare && !cancel->load())
            prepare(*reader);
        reader->setCancelFlag(nullptr);
        if (cancel->load())
            return;
        {
            std::lock_guard<std::mutex> lock(finishedMutex());
            finishedReads().push_back({reader, path, done, read});
        }
        // Carries nothing itself: what it delivers went through the lock.
        QMetaObject::invokeMethod(application, [] { deliverFinishedReads(); }, Qt::QueuedConnection);
    });
}

bool ZuMidiFileLoader::readsAside(const QString& path)
{
    return QFileInfo(path).size() > kReadAtOnceBytes;
}

void ZuMidiFileLoader::reportFailure(const QString& path, const QString& reason)
{
    qWarning("MIDI file %s not read: %s", qUtf8Printable(path), qUtf8Printable(reason));
    if (ZuApplication* application = ZuApplication::current())
        application->setStatusText(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), reason));
}

void ZuMidiFileLoader::setReaderFactory(const ReaderFactory& factory)
{
    readerFactory() = factory;
}
