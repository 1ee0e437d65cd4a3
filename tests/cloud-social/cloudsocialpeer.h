#pragma once

#include "support/peerprocess.h"

#include <QStringList>

// The peer client program, started for one test: commands go in, the
// answer lines of each come back.
class CloudSocialPeer
{
public:
    // The peer keeps its settings and caches below the folder (a folder of
    // its own when empty), so a peer started again finds them.
    bool start(const QString& home = QString());
    // The answer lines of the command (without "end"); empty when the
    // peer did not answer in time.
    QStringList command(const QString& line);
    // "login" against the address and port; the user id, 0 on failure.
    quint64 login(const QString& address, int port, const QString& name);
    // Ends the program, closing its connections.
    void quit();

private:
    PeerProcess m_process;
};
