// The local cloud service's memory while three 16 MiB project documents
// arrive at once: the service program runs in a process of its own, fresh
// for each row, and curl sends the three uploads (plain puts, request 47)
// side by side; the row is the peak resident memory of the service's
// process (VmHWM). The reference row sends the same bytes as ordinary files
// of the project folder, which the service stores without reading them:
// the request path's own cost. Rows: documents refused without a project
// (well-formed XML), and documents merged with stored versions of their
// size (three projects, so merges of different projects meet). With
// ORVANTA_BENCH_SERVICE_BEFORE naming another build of the program (an
// earlier version), each row runs on it as well, in the same run.
#include "cloudservice.h"
#include "cloudstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr qint64 kDocumentBytes = 16 * 1024 * 1024;
// Room for the service's own attributes within the document cap.
constexpr qint64 kMarginBytes = 64 * 1024;
constexpr int kUploads = 3;
constexpr int kStartMs = 30000;
constexpr int kUploadMs = 600000;
constexpr double kTargetMegabytes = 300.0;
constexpr char kServiceName[] = "cloud.orvanta.test";
constexpr char kHost[] = "127.0.0.2";

// Well-formed XML of about the size that is no project document.
QByteArray junkDocument()
{
    const QByteArray element = "<a b=\"1\"/>";
    const int count = int((kDocumentBytes - kMarginBytes) / element.size());
    return "<xml>" + element.repeated(count) + "</xml>";
}

// A project document of about the size: the owner's folder holding many
// audio tracks, each with the attributes a client writes.
QByteArray projectDocument(const QString& name, qint64 ownerId)
{
    QByteArray text = "<xml>\n <ZuNode>\n  <properties className=\"ZuMediaProject\" name=\"" + name.toUtf8()
                      + "\" owner=\"ann\" ownerID=\"" + QByteArray::number(ownerId)
                      + "\" sampleRate=\"44100\" modificationDate=\"20250709\"/>\n"
                        "  <ZuNode>\n   <properties className=\"ZuMediaTrack\" name=\"Root\" mediaTrackType=\"16\"/>\n"
                        "   <ZuNode>\n    <properties className=\"ZuMediaTrack\" name=\"ann\" owner=\"ann\" ownerID=\""
                      + QByteArray::number(ownerId) + "\" mediaTrackType=\"16\"/>\n";
    const QByteArray close = "   </ZuNode>\n  </ZuNode>\n </ZuNode>\n</xml>\n";
    for (int i = 0; text.size() + close.size() < kDocumentBytes - kMarginBytes; ++i) {
        text += "    <ZuNode>\n     <properties className=\"ZuMediaTrack\" name=\"take " + QByteArray::number(i)
                + "\" owner=\"ann\" index=\"" + QByteArray::number(i) + "\" nodeID=\"" + QByteArray::number(1000 + i)
                + "\" selected=\"0\" version=\"\" ownerID=\"0\" mediaTrackType=\"2\" volume=\"1.000000\" "
                  "pan=\"0.000000\" mute=\"0\" solo=\"0\"/>\n    </ZuNode>\n";
    }
    return text + close;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The peak resident memory of a process in MB (10^6 bytes), or a negative
// number.
double peakMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    constexpr double kKilobytesPerMegabyte = 1000000.0 / 1024.0;
    return match.hasMatch() ? match.captured(1).toDouble() / kKilobytesPerMegabyte : -1;
}

// The service program over a state folder, started and stopped with the row.
class ServiceProcess
{
public:
    bool start(const QString& program, const QString& stateDir)
    {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--state-dir"), stateDir, QStringLiteral("--listen"),
                                QStringLiteral("%1:0").arg(QLatin1String(kHost)), QStringLiteral("--certs"),
                                CloudServiceConfig::defaultCertificateDir(), QStringLiteral("--quiet")});
        m_process.start();
        const QRegularExpression listening(QStringLiteral("listening on https://[0-9.]+:(\\d+)/"));
        QByteArray output;
        while (m_process.waitForReadyRead(kStartMs)) {
            output += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromLatin1(output));
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                return true;
            }
        }
        std::fprintf(stderr, "service did not start: %s\n", m_process.readAllStandardError().constData());
        return false;
    }
    ~ServiceProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(kStartMs);
    }
    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    int m_port = 0;
};

// One upload by curl: the multipart put of the file to the path.
class Upload
{
public:
    void start(int port, qint64 session, const QString& path, const QString& file)
    {
        const QString envelope = QStringLiteral("<xml><version>1</version><session>%1</session>"
                                                "<putfile><path>%2</path></putfile></xml>")
                                     .arg(session)
                                     .arg(path);
        m_curl.setProgram(QStringLiteral("curl"));
        m_curl.setArguments({QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--cacert"),
                             QDir(CloudServiceConfig::defaultCertificateDir()).filePath(QStringLiteral("ca.pem")),
                             QStringLiteral("--resolve"),
                             QStringLiteral("%1:%2:%3").arg(QLatin1String(kServiceName)).arg(port).arg(QLatin1String(kHost)),
                             QStringLiteral("--form-string"), QStringLiteral("cova=") + envelope, QStringLiteral("--form"),
                             QStringLiteral("covafile=@%1;type=application/octet-stream;filename=covafile").arg(file),
                             QStringLiteral("https://%1:%2/upload").arg(QLatin1String(kServiceName)).arg(port)});
        m_curl.start();
    }
    // The reply's success or error text; empty when curl failed.
    QString finish()
    {
        if (!m_curl.waitForFinished(kUploadMs) || m_curl.exitCode() != 0)
            return QString();
        const QString reply = QString::fromUtf8(m_curl.readAllStandardOutput());
        const QRegularExpression outcome(QStringLiteral("<(success|error)>([^<]*)<"));
        const QRegularExpressionMatch match = outcome.match(reply);
        return match.hasMatch() ? match.captured(1) + QLatin1Char(' ') + match.captured(2) : reply.left(200);
    }

private:
    QProcess m_curl;
};

struct Row
{
    const char* name;
    // Whether the uploads go to the projects' documents (else beside them).
    bool documents;
    // Whether each project holds a stored version of the upload's size first.
    bool stored;
    // The uploads' content: junk, or each project's own document.
    bool projects;
};

// Runs one row in a fresh service of the program; the peak in MB, negative
// on failure.
double runRow(const Row& row, const QString& program)
{
    QTemporaryDir state;
    qint64 session = 0;
    QStringList documents;
    QStringList files;
    {
        CloudServiceConfig config;
        config.stateDir = state.path();
        CloudStore store(config.storeOptions());
        QString error;
        if (!store.open(&error)) {
            std::fprintf(stderr, "store: %s\n", qPrintable(error));
            return -1;
        }
        CloudUser ann;
        ann.name = QStringLiteral("ann");
        ann.email = QStringLiteral("ann@example.org");
        ann.vendor = QStringLiteral("AWS");
        qint64 annId = 0;
        if (store.addUser(ann, QStringLiteral("0123456789abcdef0123456789abcdef"), &annId) != CloudStore::Status::Ok)
            return -1;
        session = store.openSession(annId);
        for (int i = 0; i < kUploads; ++i) {
            const QString name = QStringLiteral("song%1").arg(i);
            const qint64 project = store.addProject(annId, name);
            const QString folder = QStringLiteral("u%1_ann/projects/p%2_%3").arg(annId).arg(project).arg(name);
            const QString document = QStringLiteral("%1/p%2_%3.mediaprj").arg(folder).arg(project).arg(name);
            const QByteArray content = row.projects ? projectDocument(name, annId) : junkDocument();
            const QString file = state.filePath(QStringLiteral("upload%1").arg(i));
            if (!writeFile(file, content))
                return -1;
            if (row.stored) {
                const QString blob = store.newBlobPath();
                if (!writeFile(blob, content) || !store.putFile(document, annId, blob))
                    return -1;
            }
            documents.append(row.documents ? document : folder + QStringLiteral("/take%1.wav").arg(i));
            files.append(file);
        }
        store.close();
    }
    ServiceProcess service;
    if (!service.start(program, state.path()))
        return -1;
    Upload uploads[kUploads];
    for (int i = 0; i < kUploads; ++i)
        uploads[i].start(service.port(), session, documents.at(i), files.at(i));
    QStringList outcomes;
    for (Upload& upload : uploads)
        outcomes.append(upload.finish());
    const double peak = peakMegabytes(service.pid());
    std::printf("  %-58s peak %7.1f MB   %s\n", program == QLatin1String(ORVANTA_BENCH_SERVICE_PROGRAM) ? row.name : "  before",
                peak, qPrintable(outcomes.join(QStringLiteral("; "))));
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const Row rows[] = {
        {"three 16 MiB ordinary files at once (reference)", false, false, false},
        {"three 16 MiB refused documents at once", true, false, false},
        {"three 16 MiB documents merged with 16 MiB stored ones", true, true, true},
    };
    std::printf("Service memory while three 16 MiB uploads arrive at once:\n");
    const QString program = QStringLiteral(ORVANTA_BENCH_SERVICE_PROGRAM);
    const QString before = qEnvironmentVariable("ORVANTA_BENCH_SERVICE_BEFORE");
    double reference = 0;
    for (const Row& row : rows) {
        const double peak = runRow(row, program);
        if (peak < 0)
            return 1;
        if (reference == 0)
            reference = peak;
        else
            std::printf("    / reference %.2f; / target %.0f MB: %.2f (target <= 1.0)\n", peak / reference,
                        kTargetMegabytes, peak / kTargetMegabytes);
        const double earlier = before.isEmpty() ? -1 : runRow(row, before);
        if (earlier > 0)
            std::printf("    now / before %.2f\n", peak / earlier);
    }
    return 0;
}
