/*
 * Drives a child program over its pipes: command() writes one line, then collects printed lines
 * until the end marker arrives or the program stops. Bytes that do not yet form a whole line stay
 * in m_pending between reads. start() comes first, and the destructor calls quit().
 */
#include "support/peerprocess.h"

#include "support/testwait.h"

namespace {

// Log-ins make TLS handshakes: slow under the sanitizers on a busy machine.
constexpr int kAnswerWaitMs = 240000;
constexpr int kQuitWaitMs = 60000;
constexpr char kEnd[] = "end";

} // namespace

PeerProcess::PeerProcess() = default;

PeerProcess::~PeerProcess()
{
    quit();
}

bool PeerProcess::start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_pending.clear();
    m_process.setProcessEnvironment(environment);
    // Only standard output carries answers; error output goes to the test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    return m_process.waitForStarted();
}

void PeerProcess::quit()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    // A killed program is waited for once more below, so its end is noticed before m_process goes.
    if (!m_process.waitForFinished(kQuitWaitMs))
        m_process.kill();
    m_process.waitForFinished(kQuitWaitMs);
}

QStringList PeerProcess::command(const QString& line)
{
    m_process.write(line.toUtf8() + '\n');
    QStringList answer;
    bool ended = false;
    orvanta::test::spinUntil(
        [&] {
            // Output comes in arbitrary pieces: "a\nen" gives the line "a" and keeps "en" for the
            // next pass.
            m_pending += m_process.readAllStandardOutput();
            int newline = -1;
            while (!ended && (newline = m_pending.indexOf('\n')) >= 0) {
                const QString text = QString::fromUtf8(m_pending.left(newline));
                m_pending.remove(0, newline + 1);
                if (text == QLatin1String(kEnd))
                    ended = true;
                else
                    answer.append(text);
            }
            return ended || m_process.state() == QProcess::NotRunning;
        },
        kAnswerWaitMs);
    // Lines without their end marker are dropped, and a bare "end" gives an empty list too.
    return ended ? answer : QStringList();
}
