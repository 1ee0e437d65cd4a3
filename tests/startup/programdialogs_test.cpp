// Every kind of box the program opens, on a real X server: the launcher
// runs on the tests' private Xvfb against the local service, both ways in
// (RunZuApp, and the application interface with its 16 ms pump), and is
// driven as a user drives it, by XTEST clicks and keys at the window's
// fixed places. Each box is looked at on the server's screen, not through Qt:
// a box that is one colour (never painted) fails. A box that belongs to the
// main window is its dialog for the window system and lies inside it; one
// without a parent is not. The screens are saved as
// build/snapshots/program-dialog-<name>.png.
#include "support/testenv.h"
#include "support/testxserver.h"

#include "cloud/zucloudservicekey.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>

using orvanta::test::TestXServer;

namespace {

constexpr int kStartMs = 60000;
// How long one step may take on a loaded machine (a box to appear, to paint).
constexpr int kStepMs = 30000;
// A click that found the program busy is repeated after this long.
constexpr int kRetryClickMs = 3000;
constexpr int kPollMs = 50;
const QString kUser = QStringLiteral("boxwatcher");
const QString kPassword = QStringLiteral("QuietBoxesPaint");
const QString kWrongPassword = QStringLiteral("NotThePassword");
const QString kProjectName = QStringLiteral("boxtune");
const QString kMainTitle = QStringLiteral("Orvanta");

// The window lies at the screen's top-left (no window manager moves it);
// the places are those of the pages' fixed layout.
const QPoint kNameField(512, 232);
const QPoint kPasswordField(512, 302);
const QPoint kLogInButton(512, 417);
const QPoint kProfileTab(130, 27);
const QPoint kProjectsTab(360, 27);
const QPoint kWorkspaceTab(823, 27);
const QPoint kCreateProjectButton(108, 73);
const QPoint kFirstProjectRow(80, 140);
const QPoint kDeleteProjectButton(107, 651);
const QPoint kFolderButton(484, 546);
// The editor's add-track button, below the transport and editing rows.
const QPoint kAddTrackButton(52, 153);

bool waitFor(const std::function<bool()>& done, int timeoutMs = kStepMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

// Whether every pixel of the picture has one colour.
bool isUniform(const QImage& picture)
{
    if (picture.isNull())
        return true;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// The launcher's options: none (RunZuApp) or the application interface.
class ProgramDialogs : public ::testing::TestWithParam<const char*>
{
protected:
    // One service for the runs, which the client finds through the
    // registry, as in the program.
    static void SetUpTestSuite()
    {
        s_state = QDir::temp().filePath(QStringLiteral("program-dialogs-state"));
        QDir(s_state).removeRecursively();
        QProcess add;
        add.start(QStringLiteral(ORVANTA_CLOUD_SERVICE),
                  {QStringLiteral("--state-dir"), s_state, QStringLiteral("--add-user"), kUser});
        ASSERT_TRUE(add.waitForStarted(kStartMs));
        add.write((kPassword + QLatin1Char('\n')).toUtf8());
        add.closeWriteChannel();
        ASSERT_TRUE(add.waitForFinished(kStartMs));
        ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();

        s_service = new QProcess;
        s_service->start(QStringLiteral(ORVANTA_CLOUD_SERVICE),
                         {QStringLiteral("--listen"), QStringLiteral("127.0.0.2:0"), QStringLiteral("--state-dir"),
                          s_state});
        ASSERT_TRUE(s_service->waitForStarted(kStartMs));
        QByteArray out;
        while (!out.contains('\n') && s_service->waitForReadyRead(kStartMs))
            out += s_service->readAllStandardOutput();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("listening on https://127\\.0\\.0\\.2:(\\d+)/"))
                                              .match(QString::fromUtf8(out));
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        // The runs' user has a home of its own, so what they leave there
        // (settings, local projects, this service's key) stays with them.
        s_home = new QTemporaryDir;
        ASSERT_TRUE(s_home->isValid());
        s_environment = orvanta::test::newUserEnvironment(
            s_home->path(), QStringLiteral("[%1]\nPrimary=https://127.0.0.2/\nFallback=https://127.0.0.2/\nPort=%2\n")
                                .arg(QLatin1String(ZuCloudServiceKey::kKeyPath), m.captured(1))
                                .toUtf8());
    }

    static void TearDownTestSuite()
    {
        if (s_service) {
            s_service->terminate();
            s_service->waitForFinished(kStartMs);
            delete s_service;
            s_service = nullptr;
        }
        QDir(s_state).removeRecursively();
        delete s_home;
        s_home = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(s_service, nullptr);
        if (!m_server.start())
            GTEST_SKIP() << m_server.error().toStdString();
        QProcessEnvironment env = s_environment;
        env.insert(QStringLiteral("DISPLAY"), m_server.displayName());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList options;
        if (*GetParam())
            options << QLatin1String(GetParam());
        m_program.start(QStringLiteral(ORVANTA_LAUNCHER), options);
        ASSERT_TRUE(m_program.waitForStarted(kStartMs));
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(kStartMs))
                m_program.kill();
            m_program.waitForFinished(kStartMs);
        }
    }

    // A cloud project's name is its owner's once: one per run.
    static QString projectName() { return *GetParam() ? kProjectName + QStringLiteral("b") : kProjectName; }

    QRect windowArea(unsigned long window) { return m_server.geometry(window); }

    // The main window, mapped and painted.
    bool mainWindowShown()
    {
        return waitFor([this] {
            const unsigned long window = m_server.topLevelNamed(kMainTitle);
            return window && !isUniform(m_server.grabScreen(windowArea(window)));
        });
    }

    // Clicks there until the titled box is on the screen (a click may come
    // before the page that answers it is shown); the box's window or 0.
    unsigned long clickForBox(const std::function<void()>& clicks, const QString& title)
    {
        unsigned long box = 0;
        waitFor([&] {
            clicks();
            waitFor([&] { return (box = m_server.topLevelNamed(title)) != 0; }, kRetryClickMs);
            return box != 0;
        });
        return box;
    }

    // The box's part of the screen once it shows more than one colour, or
    // the last uniform picture; the screen is saved beside the snapshots.
    QImage lookAtBox(unsigned long box, const QString& name)
    {
        QImage picture;
        waitFor([&] {
            picture = m_server.grabScreen(windowArea(box));
            return !isUniform(picture);
        });
        saveScreen(name);
        return picture;
    }

    void saveScreen(const QString& name)
    {
        const QString path = orvanta::test::buildDir()
                             + QStringLiteral("/snapshots/program-dialog-%1%2.png")
                                   .arg(name, *GetParam() ? QStringLiteral("-interface") : QString());
        QDir().mkpath(QFileInfo(path).path());
        m_server.grabScreen(QRect(0, 0, TestXServer::kScreenWidth, TestXServer::kScreenHeight)).save(path);
    }

    bool boxGone(const QString& title)
    {
        return waitFor([&] { return m_server.topLevelNamed(title) == 0; });
    }

    void logIn(const QString& password)
    {
        m_server.click(kNameField);
        m_server.typeKey(XK_a, {XK_Control_L});
        m_server.typeText(kUser);
        m_server.click(kPasswordField);
        m_server.typeKey(XK_a, {XK_Control_L});
        m_server.typeText(password);
        m_server.click(kLogInButton);
    }

    // A copy of the project's local file kept beside it, as another
    // account's opening keeps this account's saved work.
    void keepACopyOfTheProject()
    {
        QDirIterator files(s_home->path(), {projectName() + QStringLiteral(".mediaprj")}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        ASSERT_TRUE(files.hasNext()) << "no local file of the project";
        const QString file = files.next();
        ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".saved-by-") + kUser));
    }

    static QString s_state;
    static QProcess* s_service;
    static QTemporaryDir* s_home;
    static QProcessEnvironment s_environment;
    TestXServer m_server;
    QProcess m_program;
};

QString ProgramDialogs::s_state;
QProcess* ProgramDialogs::s_service = nullptr;
QTemporaryDir* ProgramDialogs::s_home = nullptr;
QProcessEnvironment ProgramDialogs::s_environment;

TEST_P(ProgramDialogs, EveryKindOfBoxIsPaintedOnTheXServer)
{
    ASSERT_TRUE(mainWindowShown());

    // Whose dialog the box is for the window system.
    enum class Owner { MainWindow, None, Unchecked };
    struct Box
    {
        const char* title;
        const char* name;
        Owner owner;
        // Once before the box is asked for; then the clicks that open it,
        // repeated while the page that answers them is not shown yet.
        std::function<void()> before;
        std::function<void()> open;
        std::function<void()> answer;
    };
    const auto nothing = [] {};
    const Box boxes[] = {
        {"Network Message", "network-message", Owner::MainWindow, nothing, [this] { logIn(kWrongPassword); },
         [this] { m_server.typeKey(XK_Return); }},
        {"Project Name", "project-name", Owner::None, [this] { logIn(kPassword); },
         [this] {
             m_server.click(kProjectsTab);
             m_server.click(kCreateProjectButton);
         },
         [this] {
             m_server.typeText(projectName());
             m_server.typeKey(XK_Return);
         }},
        {"Create new Track", "create-new-track", Owner::Unchecked, nothing,
         [this] {
             m_server.click(kWorkspaceTab);
             m_server.click(kAddTrackButton);
         },
         [this] { m_server.typeKey(XK_Escape); }},
        {"Select Audio File", "select-audio-file", Owner::Unchecked, nothing,
         [this] {
             m_server.click(kProfileTab);
             m_server.click(kFolderButton);
         },
         [this] { m_server.typeKey(XK_Escape); }},
        // The box names a kept copy beside the project's file, which stays.
        {"Delete Project", "delete-project", Owner::MainWindow, [this] { keepACopyOfTheProject(); },
         [this] {
             m_server.click(kProjectsTab);
             m_server.click(kFirstProjectRow);
             m_server.click(kDeleteProjectButton);
         },
         // Escape answers "No": the project stays.
         [this] { m_server.typeKey(XK_Escape); }},
    };
    for (const Box& kind : boxes) {
        SCOPED_TRACE(kind.title);
        const QString title = QLatin1String(kind.title);
        ASSERT_NO_FATAL_FAILURE(kind.before());
        const unsigned long box = clickForBox(kind.open, title);
        if (!box)
            saveScreen(QLatin1String(kind.name));
        ASSERT_NE(box, 0UL) << "no box; the screen is saved";
        const QImage picture = lookAtBox(box, QLatin1String(kind.name));
        EXPECT_FALSE(isUniform(picture)) << "the box is one colour on the screen: never painted";
        // The box's own pixels, not the window below: it lies on top.
        EXPECT_EQ(picture.size(), windowArea(box).size());
        const unsigned long mainWindow = m_server.topLevelNamed(kMainTitle);
        if (kind.owner == Owner::MainWindow) {
            EXPECT_EQ(m_server.transientFor(box), mainWindow);
            EXPECT_TRUE(windowArea(mainWindow).contains(windowArea(box)))
                << "the box at " << windowArea(box).x() << "," << windowArea(box).y() << " lies outside the window";
        } else if (kind.owner == Owner::None) {
            EXPECT_NE(m_server.transientFor(box), mainWindow);
        }
        kind.answer();
        ASSERT_TRUE(boxGone(title)) << "the box did not go";
    }
    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(kStartMs));
    EXPECT_EQ(m_program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(WaysIn, ProgramDialogs, ::testing::Values("", "--orvanta-app-interface"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return *info.param ? "ApplicationInterface" : "RunZuApp";
                         });

} // namespace
