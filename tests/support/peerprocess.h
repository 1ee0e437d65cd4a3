#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// A second program a test drives line by line: each command goes to its
// standard input, and the lines it prints until "end" are the answer.
// Tests run clients of other users in such programs, since clients of one
// process share the project handler and the settings.
class PeerProcess
{
public:
    PeerProcess();
    ~PeerProcess();

    bool start(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // The answer lines of the command (without "end"); empty when the
    // program did not answer in time.
    QStringList command(const QString& line);
    // Ends the program ("quit"), closing its connections; nothing when it
    // has ended already (a command may end it).
    void quit();

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

private:
    QProcess m_process;
    QByteArray m_pending;
};
