/*
 * Gives cloud project tests a temporary directory with a projects root and, beside it, a folder
 * holding one known file. SetUp stores the root in the settings before the base fixture starts,
 * then collects the client's user messages in m_messages. TearDown closes the open project before
 * the base is torn down. The helpers let a test compare what lies outside the root before and
 * after an action, count logged requests and write a project straight to disk.
 */
#include "projectsfixture.h"

#include "cloudrequestlog.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>

void ProjectsFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(outside()));
    QFile keep(outside() + QStringLiteral("/keep.wav"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("outside the root");
    keep.close();
    std::unique_ptr<QSettings> settings = ZuSettingsStore::open();
    settings->setValue(QStringLiteral("mediaprojects/path"), m_root);
    ASSERT_TRUE(ZuSettingsStore::save(*settings));
    CloudClientFixture::SetUp();
    // Downloads start the synchronisation, whose thread reports too: its
    // messages reach the list on this thread, queued.
    QObject::disconnect(m_client.get(), &ZuMediaProjectClient::newUserMessage, nullptr, nullptr);
    // With the earlier receivers dropped, each message is recorded once here, as type then text:
    // type 2 with "Saved" becomes "2: Saved".
    QObject::connect(m_client.get(), &ZuMediaProjectClient::newUserMessage, m_client.get(),
                     [this](const QString& text, int type) {
                         m_messages.append(QStringLiteral("%1: %2").arg(type).arg(text));
                     });
}

void ProjectsFixture::TearDown()
{
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        handler->closeProject();
    CloudClientFixture::TearDown();
}

QString ProjectsFixture::outside() const
{
    return m_dir.filePath(QStringLiteral("outside"));
}

QMap<QString, qint64> ProjectsFixture::outsideRoot() const
{
    // Directories map to -1, so an empty file, with size 0, still differs from one.
    QMap<QString, qint64> found;
    QDirIterator walk(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // The trailing slash keeps a sibling such as "root2" in the result; the root directory
        // itself is listed too, once it exists.
        if (!path.startsWith(m_root + QLatin1Char('/')))
            found.insert(path, walk.fileInfo().isDir() ? -1 : walk.fileInfo().size());
    }
    return found;
}

std::unique_ptr<ZuMediaProjectClient> ProjectsFixture::makeSecondClient()
{
    auto client = std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{m_service.service().serviceAddress()},
                                                         m_service.service().port(), QStringLiteral("cova"));
    client->setTimeout(kNormalTimeoutMs);
    return client;
}

int ProjectsFixture::requestsOf(const QString& tag)
{
    int count = 0;
    const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
    for (const CloudRequestLog::Entry& entry : entries)
        count += entry.request == tag ? 1 : 0;
    return count;
}

ZuMediaProjectProperties* ProjectsFixture::cloudRecord(quint64 id)
{
    return m_client->cloudProjectByIdFetched(id);
}

QString ProjectsFixture::writeLocalProject(const QString& owner, const QString& name, qint64 id, qint64 ownerId)
{
    auto* project = new ZuMediaProject(nullptr);
    project->setName(name);
    // An id of 0 means the project is saved without one being set.
    if (id != 0)
        project->setProjectId(id);
    project->setOwner(owner, quint64(ownerId));
    // Owner "ann" and name "demo" give ann/projects/demo/demo.mediaprj under the root.
    const QString path = QStringLiteral("%1/%2/projects/%3/%3.mediaprj").arg(m_root, owner, name);
    const bool saved = project->saveAs(path, QString(), ZuMediaProjectHandler::instance());
    project->release();
    // A failed save returns a null string, so callers can test the path.
    return saved ? path : QString();
}
