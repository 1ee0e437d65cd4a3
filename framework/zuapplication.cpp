#include "framework/zuapplication.h"

#include "framework/qguivalue.h"
#include "framework/zugarbagecollector.h"
#include "framework/zuprogressevent.h"
#include "platform/zuregistrykey.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <atomic>

namespace {

const QString kProgramFiles = QStringLiteral("Program Files");
const QString kCurrentVersionKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
const QString kProgramFilesValue = QStringLiteral("ProgramFilesDir");
// Where programs are installed on this system when the registry names none.
const QString kDefaultProgramFiles = QStringLiteral(ORVANTA_INSTALL_PREFIX);

// Long operations on worker threads read it to find their progress handler.
std::atomic<ZuApplication*> currentApplication{nullptr};

} // namespace

ZuApplication::ZuApplication(ZuObject* owner)
    : ZuProgressHandler()
    , ZuObject(owner)
    , m_progressValue(new QGuiValue)
{
    currentApplication.store(this);
    m_garbageCollector = new ZuGarbageCollector;
    // Text cursors travel through queued connections of the text views.
    qRegisterMetaType<QTextCursor>("QTextCursor");
}

ZuApplication::~ZuApplication()
{
    // Reports still queued are dropped from here on.
    setProgressDisabled(true);
    delete m_garbageCollector;
    m_garbageCollector = nullptr;
    // Only the current object clears the reference, so a live one stays reachable.
    ZuApplication* self = this;
    currentApplication.compare_exchange_strong(self, nullptr);
    m_progressValue->release();
}

ZuApplication* ZuApplication::current()
{
    return currentApplication.load();
}

bool ZuApplication::handleProgressEvent(ZuProgressEvent* event)
{
    if (!event)
        return cancelRequest();
    if (progressDisabled()) {
        delete event;
        return false;
    }
    if (event->total() != 0) {
        const double fraction =
            static_cast<double>(event->position()) / static_cast<double>(event->total());
        if (fraction != m_progressValue->value())
            m_progressValue->setValue(fraction);
    }
    if (!event->text().isEmpty())
        setStatusText(event->text());
    delete event;
    // Paint the progress while the operation goes on; user input waits, so a
    // click cannot delete objects under the running operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return cancelRequest();
}

double ZuApplication::progressValue() const
{
    return m_progressValue->value();
}

void ZuApplication::setStatusText(const QString& text)
{
    m_statusText = text;
}

void ZuApplication::setMessageText(const QString& text)
{
    m_messageText = text;
}

QString ZuApplication::pathFor(const QString& name, const QString& text)
{
    Q_UNUSED(text);
    return name == kProgramFiles ? programFilesPath() : QString();
}

QString ZuApplication::programFilesPath()
{
    QString value;
    const ZuRegistryKey key = ZuRegistryKey::localMachine().open(kCurrentVersionKey);
    if (!key.queryValue(kProgramFilesValue, &value) || value.isEmpty())
        return kDefaultProgramFiles;
    return value.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

ZuGarbageCollector* ZuApplication::garbageCollector() const
{
    return m_garbageCollector;
}

ZuObject* ZuApplication::userObject() const
{
    return m_userObject;
}

ZuObject* ZuApplication::userView() const
{
    return m_userView;
}
