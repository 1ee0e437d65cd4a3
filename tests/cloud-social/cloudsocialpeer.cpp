/*
 * Passes each call on to the peer process; login is itself a command, whose answer lines are
 * searched for the user id.
 */
#include "cloudsocialpeer.h"

bool CloudSocialPeer::start(const QString& home)
{
    return m_process.start(QStringLiteral(ORVANTA_CLOUD_SOCIAL_PEER), home.isEmpty() ? QStringList() : QStringList{home});
}

QStringList CloudSocialPeer::command(const QString& line)
{
    return m_process.command(line);
}

void CloudSocialPeer::quit()
{
    m_process.quit();
}

quint64 CloudSocialPeer::login(const QString& address, int port, const QString& name)
{
    const QStringList answer = command(QStringLiteral("login %1 %2 %3").arg(address).arg(port).arg(name));
    for (const QString& line : answer) {
        // The number starts after three characters: "id 42" gives 42.
        if (line.startsWith(QLatin1String("id ")))
            return line.mid(3).toULongLong();
    }
    return 0;
}
