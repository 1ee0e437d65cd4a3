/*
 * Turns asynchronous QtKeychain jobs into blocking calls that answer true or false. Each operation
 * sets up one job and hands it to runJob, which spins a local event loop until the job ends or the
 * time is up. After true the caller reads the job's result and deletes it; after false the job
 * must not be touched again.
 */
#include "framework/zukeyringcredentialstore.h"

#ifdef ORVANTA_HAVE_KEYCHAIN

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

ZuKeyringCredentialStore::ZuKeyringCredentialStore(int waitMs)
    : m_waitMs(waitMs)
{
}

bool ZuKeyringCredentialStore::readPassword(const QString& key, QString* password)
{
    // Cleared first, so a failed or timed-out read leaves an empty string; with a null pointer the
    // call only tells whether the key can be read.
    if (password)
        password->clear();
    auto* job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(key);
    if (!runJob(job))
        return false;
    const bool read = job->error() == QKeychain::NoError;
    if (read && password)
        *password = job->textData();
    job->deleteLater();
    return read;
}

bool ZuKeyringCredentialStore::writePassword(const QString& key, const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(key);
    job->setTextData(password);
    if (!runJob(job))
        return false;
    const bool written = job->error() == QKeychain::NoError;
    job->deleteLater();
    return written;
}

bool ZuKeyringCredentialStore::removePassword(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(serviceName());
    job->setKey(key);
    if (!runJob(job))
        return false;
    // A missing entry counts as removed, since the key holds no password either way.
    const bool removed = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    job->deleteLater();
    return removed;
}

// A job still running when the time is up deletes itself once it ends,
// since the keyring may still call back into it.
bool ZuKeyringCredentialStore::runJob(QKeychain::Job* job) const
{
    // Keeps the job alive past its finished signal, so the caller can still read its error and
    // text.
    job->setAutoDelete(false);
    // Never the plain settings file.
    job->setInsecureFallback(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    bound.start(m_waitMs);
    // A job may finish inside start; its quit would then come before exec, and the loop would sit
    // out the full wait.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished)
        return true;
    // The lambda refers to finished and loop in this stack frame, so a late signal must not reach
    // it.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    job->setAutoDelete(true);
    return false;
}

QString ZuKeyringCredentialStore::serviceName() const
{
    return QCoreApplication::applicationName();
}

#endif
