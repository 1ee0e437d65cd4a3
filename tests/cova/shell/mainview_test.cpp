// The main windows against the local cloud service: the log-in switch,
// the tabs of each application mode, user messages, progress, the named
// folders of the stand-alone window and what its teardown leaves behind.
#include "audio/zutestaudiosys.h"
#include "support/cloudsession.h"
#include "support/memorycredentialstore.h"
#include "support/testboxes.h"
#include "support/testfilesizelimit.h"
#include "support/testprint.h"
#include "support/testwait.h"

#include "app/zumainwindowending.h"

#include "audio/zuaudiochannel.h"
#include "audio/zuaudiomixer.h"
#include "audio/zuaudioport.h"
#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "cloudrequestlog.h"
#include "cloudservice.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuguipanel.h"
#include "cova/shell/covacredentials.h"
#include "cova/shell/covaextensionview.h"
#include "cova/shell/covaloginview.h"
#include "cova/shell/covapasswordview.h"
#include "cova/shell/covaplugview.h"
#include "cova/shell/covaprocessextension.h"
#include "cova/shell/covaworkspace.h"
#include "cova/shell/covaworkspacetabview.h"
#include "cova/shell/createmainview.h"
#include "cova/social/covaprojecttabview.h"
#include "cova/social/covaprojecttreeview.h"
#include "framework/qguivalue.h"
#include "framework/zuapplicationbase.h"
#include "framework/zuprogressevent.h"
#include "framework/zuprogresshandlerdelegator.h"
#include "framework/zusettingsstore.h"
#include "media/zumediaclip.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediaprojectproperties.h"
#include "media/zumediatrack.h"
#include "platform/zuregistry.h"
#include "views/zuguibuttonmovie.h"
#include "views/zumediaprojecttreeview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

using namespace orvanta::test;

namespace {

const QString kAlice = QLatin1String(CloudSession::kAlice);

int logouts()
{
    return CloudSession::instance()->successes(QStringLiteral("logout"));
}

QStringList tabTexts(CovaBasePlugView* view)
{
    QStringList texts;
    if (auto* strip = qobject_cast<ZuGuiButtonMovie*>(view->tabStrip())) {
        for (QGuiOnOffButton* button : strip->buttons())
            texts.append(button->text());
    }
    return texts;
}

int shownPage(CovaBasePlugView* view)
{
    const QList<QWidget*> pages = view->pages();
    int shown = -1;
    for (int i = 0; i < pages.size(); ++i) {
        if (!pages.at(i)->isHidden()) {
            if (shown >= 0)
                return -2; // more than one
            shown = i;
        }
    }
    return shown;
}

// Clicks the browser's button with that text; false when it has none.
bool clickButton(QWidget* browser, const QString& text)
{
    for (QGuiOnOffButton* button : browser->findChildren<QGuiOnOffButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// The window's project browser on its Projects tab, or null.
CovaProjectTreeView* projectBrowser(CovaBasePlugView* view)
{
    auto* projects = qobject_cast<CovaProjectTabView*>(view->pages().value(CovaBasePlugView::kProjectsTab));
    return projects ? projects->projectTreeView() : nullptr;
}

// Selects the project's row once it is listed and presses the button;
// false without the row or the button.
bool pressOnRow(CovaProjectTreeView* browser, const QString& name, qint64 id, const QString& button)
{
    ZuMediaProjectTreeView* tree = browser ? browser->treeView() : nullptr;
    if (!tree || !spinUntil([tree, &name, id] { return tree->findProjectItem(name, id) != nullptr; }))
        return false;
    tree->selectProjectItem(name, id);
    browser->projectItemSelected(tree->findProjectItem(name, id));
    return clickButton(browser, button);
}

// Every progress report the window was given has reached it, and what was
// posted with them.
bool reportsDelivered(CovaBasePlugView* view)
{
    const auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(view, [reached] { *reached = true; }, Qt::QueuedConnection);
    return spinUntil([&] { return *reached && view->delegator()->pendingCount() == 0; });
}

class MainViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CloudSession* session = CloudSession::instance();
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->writeServiceKey());
    }

    // The projects and local copies of this suite's tests go with it.
    static void TearDownTestSuite()
    {
        if (CloudSession* session = CloudSession::instance())
            session->dropAddedProjects();
    }

    void SetUp() override
    {
        ZuSettingsStore::open()->clear();
        ZuCredentialStore::setInstance(std::make_unique<MemoryCredentialStore>());
        m_transport = new ZuTransport;
        m_audio = new ZuTestAudioSys;
        m_audio->loadBlankSettings();
        m_mixer = new ZuAudioMixer(nullptr);
    }

    void TearDown() override
    {
        m_view.reset();
        ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
        m_mixer->release();
        // A driver's device holds the system and stays registered otherwise.
        m_audio->close();
        m_audio->release();
        m_transport->release();
        ZuCredentialStore::setInstance(nullptr);
    }

    CovaPlugView* makePlugView()
    {
        m_view.reset(new CovaPlugView(nullptr, true));
        return static_cast<CovaPlugView*>(m_view.get());
    }

    ZuMediaProjectClient* client() const
    {
        CovaBaseProcess* process = m_view ? m_view->processObject() : nullptr;
        return process ? process->client() : nullptr;
    }

    ZuTransport* m_transport = nullptr;
    ZuTestAudioSys* m_audio = nullptr;
    ZuAudioMixer* m_mixer = nullptr;
    std::unique_ptr<CovaBasePlugView> m_view;
};

TEST_F(MainViewTest, LogInSwitchesBetweenTheLogInPageAndTheTabs)
{
    CovaPlugView* view = makePlugView();
    ASSERT_NE(client(), nullptr);
    ASSERT_NE(view->loginView(), nullptr);
    ASSERT_NE(view->tabContainer(), nullptr);
    EXPECT_FALSE(view->loginView()->isHidden());
    EXPECT_TRUE(view->tabContainer()->isHidden());

    ASSERT_TRUE(logIn(client(), kAlice));
    EXPECT_TRUE(view->loginView()->isHidden());
    EXPECT_FALSE(view->tabContainer()->isHidden());
    EXPECT_EQ(view->tabStrip()->currentIndex(), CovaBasePlugView::kProjectsTab);
    EXPECT_EQ(shownPage(view), CovaBasePlugView::kProjectsTab);
    EXPECT_EQ(tabTexts(view).value(1), QStringLiteral("Projects"));
    // The page's project browser lists alice's projects.
    auto* projects = qobject_cast<CovaProjectTabView*>(view->pages().value(CovaBasePlugView::kProjectsTab));
    ASSERT_NE(projects, nullptr);
    CovaProjectTreeView* browser = projects->projectTreeView();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->pos(), QPoint(0, 0));
    ASSERT_NE(browser->treeView(), nullptr);
    EXPECT_NE(browser->treeView()->findProjectItem(QLatin1String(CloudSession::kProjectName),
                                                   CloudSession::instance()->projectId()),
              nullptr);

    // Another tab, then a second log-in change brings "Projects" back.
    view->tabStrip()->setCurrentIndex(3);
    EXPECT_EQ(shownPage(view), 3);
    view->tabStrip()->setCurrentIndex(9);
    EXPECT_EQ(shownPage(view), 3);

    // The session's last status does not stay on the log-in page.
    view->handleProgressEvent(new ZuProgressEvent(view, 0, QStringLiteral("finished successfully.")));
    view->handleProgressEvent(new ZuProgressEvent(view, 400, QStringLiteral("Uploading")));
    view->show();
    QTest::mouseClick(view->logoutButton(), Qt::LeftButton);
    EXPECT_FALSE(client()->isLoggedIn());
    EXPECT_FALSE(view->loginView()->isHidden());
    EXPECT_TRUE(view->tabContainer()->isHidden());
    EXPECT_EQ(view->statusTextLabel()->text(), QString());
    EXPECT_EQ(view->progressBar()->value(), -1);

    // While closing nothing follows the client.
    view->setClosing(true);
    ASSERT_TRUE(logIn(client(), kAlice));
    EXPECT_FALSE(view->loginView()->isHidden());
    EXPECT_TRUE(view->tabContainer()->isHidden());
    client()->logout();
}

// Logged out, the window paints its log-in page first; the tab strip, the
// log-out button and the tab pages (and their images) come right after, or
// at once when something asks for them.
TEST_F(MainViewTest, PagesFollowTheLogInPagesFirstPaint)
{
    struct PaintWatch : QObject
    {
        QWidget* tabs = nullptr;
        int pagesAtFirstPaint = -1;
        int buttonsAtFirstPaint = -1;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && pagesAtFirstPaint < 0) {
                pagesAtFirstPaint = tabs->findChildren<CovaProjectTabView*>().size();
                buttonsAtFirstPaint = tabs->findChildren<QGuiOnOffButton*>().size();
            }
            return false;
        }
    };
    const auto madePages = [](CovaBasePlugView* view) {
        return view->tabContainer()->findChildren<CovaProjectTabView*>().size();
    };
    CovaPlugView* view = makePlugView();
    ASSERT_NE(view->loginView(), nullptr);
    EXPECT_EQ(madePages(view), 0);
    PaintWatch watch;
    watch.tabs = view->tabContainer();
    view->loginView()->installEventFilter(&watch);
    view->show();
    ASSERT_TRUE(orvanta::test::spinUntil([&] { return madePages(view) == 1; }));
    EXPECT_EQ(watch.pagesAtFirstPaint, 0);
    EXPECT_EQ(watch.buttonsAtFirstPaint, 0);
    EXPECT_EQ(view->pages().size(), 4);
    EXPECT_EQ(shownPage(view), CovaBasePlugView::kProjectsTab);
    ASSERT_NE(view->logoutButton(), nullptr);
    EXPECT_EQ(view->logoutButton()->parentWidget(), view->tabContainer());
    EXPECT_EQ(tabTexts(view).size(), 4);

    // Asked before any paint: made at once; the strip alone makes no page,
    // and the pages keep the strip that was asked for.
    CovaPlugView* asked = makePlugView();
    EXPECT_EQ(madePages(asked), 0);
    ZuGuiMovie* strip = asked->tabStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->currentIndex(), CovaBasePlugView::kProjectsTab);
    EXPECT_EQ(madePages(asked), 0);
    strip->setCurrentIndex(0);
    EXPECT_EQ(asked->pages().size(), 4);
    EXPECT_EQ(madePages(asked), 1);
    EXPECT_EQ(asked->tabStrip(), strip);
    EXPECT_EQ(asked->tabContainer()->findChildren<ZuGuiMovie*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(shownPage(asked), 0);
}

TEST_F(MainViewTest, TabsOfEachMode)
{
    struct Case
    {
        const char* what;
        int mode;
        bool withOwner;
        QStringList texts;
        int tabWidth; // of the strip's image, 0 for no strip
    };
    const QStringList four{QStringLiteral("Profile"), QStringLiteral("Projects"), QStringLiteral("Friends"),
                           QStringLiteral("Workspace")};
    const QStringList three = four.mid(0, 3);
    const Case cases[] = {
        {"stand-alone", ZuApplicationBase::kModeStandAlone, false, four, 230},
        {"in a host", ZuApplicationBase::kModeInHost, true, three, 308},
        {"in a host without owner", ZuApplicationBase::kModeInHost, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuApplicationBase::setApplicationMode(c.mode);
        CovaProcessExtension* process = nullptr;
        if (c.withOwner) {
            process = createProcessExtension(nullptr);
            ASSERT_NE(process, nullptr);
            process->mediaProjectClient();
            process->createMessageCenter();
        }
        m_view.reset(static_cast<CovaBasePlugView*>(createMainView(process)));
        ASSERT_NE(m_view, nullptr);
        EXPECT_EQ(qobject_cast<CovaPlugView*>(m_view.get()) != nullptr, c.mode == 0);
        EXPECT_EQ(m_view->workspace() != nullptr, c.mode == 0);
        EXPECT_EQ(tabTexts(m_view.get()), c.texts);
        EXPECT_EQ(m_view->pages().size(), c.texts.size());
        if (c.tabWidth > 0)
            EXPECT_EQ(qobject_cast<ZuGuiButtonMovie*>(m_view->tabStrip())->buttons().first()->width(), c.tabWidth);
        else
            EXPECT_EQ(m_view->loginView(), nullptr);
        EXPECT_EQ(m_view->minimumSize(), QSize(1024, 730));
        m_view.reset();
        if (process)
            process->release();
    }
}

// The full-tab layout, which no main view selects: seven tabs with the
// workspace, six without, the pages in their place, the busy light and the
// saved-project line.
TEST_F(MainViewTest, FullTabLayout)
{
    const QStringList seven{QStringLiteral("USER"),     QStringLiteral("PROJECT"),   QStringLiteral("BUDDIES"),
                            QStringLiteral("CHAT"),     QStringLiteral("MESSAGES"),  QStringLiteral("WORKSPACE"),
                            QStringLiteral("TRACKS")};
    QStringList six = seven;
    six.removeAll(QStringLiteral("WORKSPACE"));
    const char* const pageClasses[] = {"CovaUserTabView",  "CovaProjectTabView", "CovaBuddiesTabView",
                                       "CovaChatTabView",  "CovaMessageTabView", "CovaWorkspaceTabView",
                                       "CovaTracksTabView"};
    for (bool workspace : {true, false}) {
        SCOPED_TRACE(workspace ? "stand-alone" : "without workspace");
        CovaProcessExtension* process = nullptr;
        if (workspace) {
            m_view.reset(new CovaPlugView(nullptr, false));
        } else {
            process = createProcessExtension(nullptr);
            ASSERT_NE(process, nullptr);
            process->mediaProjectClient();
            m_view.reset(new CovaExtensionView(process, false));
        }
        ASSERT_NE(client(), nullptr);
        ZuGuiMovie* strip = m_view->tabStrip();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->texts(), workspace ? seven : six);
        EXPECT_EQ(strip->geometry(), QRect(12, 22, 1000, 25));
        EXPECT_EQ(m_view->loginView(), nullptr);
        const QList<QWidget*> pages = m_view->pages();
        ASSERT_EQ(pages.size(), strip->texts().size());
        int expected = 0;
        for (int i = 0; i < pages.size(); ++i, ++expected) {
            if (!workspace && expected == 5)
                ++expected;
            EXPECT_STREQ(pages.at(i)->metaObject()->className(), pageClasses[expected]);
            EXPECT_EQ(pages.at(i)->pos(), QPoint(12, 25 + 26));
        }
        EXPECT_EQ(shownPage(m_view.get()), 0);
        strip->setCurrentIndex(pages.size() - 1);
        EXPECT_EQ(shownPage(m_view.get()), pages.size() - 1);

        ASSERT_NE(m_view->busyIndicator(), nullptr);
        EXPECT_EQ(m_view->busyIndicator()->model(), client()->valueByName(QStringLiteral("Busy")));
        EXPECT_EQ(m_view->busyIndicator()->pos(), QPoint(168, 748));
        EXPECT_EQ(m_view->progressBar()->geometry(), QRect(200, 748, 596, 14));
        EXPECT_EQ(m_view->statusTextLabel()->geometry(), QRect(200, 730, 596, 14));

        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        ASSERT_NE(handler, nullptr);
        auto* project = new ZuMediaProject;
        project->setName(QStringLiteral("Song"));
        emit handler->projectSaved(project);
        EXPECT_EQ(m_view->statusTextLabel()->text(), QStringLiteral("Project Song saved"));
        project->release();

        m_view.reset();
        if (process)
            process->release();
    }
}

// One box at a time: the same text while it is open is dropped, another
// goes to the status line, and the same text shows again once it closed.
// A box's first line also stands on the status line, in place of an
// earlier success.
TEST_F(MainViewTest, NetworkMessagesAndTheStatusLine)
{
    CovaPlugView* view = makePlugView();
    QLabel* status = view->statusTextLabel();
    ASSERT_NE(status, nullptr);
    view->setDisplayText(QStringLiteral("finished successfully."));
    const QString first = QStringLiteral("The service is <b>down</b>.\nTry again later.");
    const QString second = QStringLiteral("Still down.");
    QStringList seenWhileOpen;
    answerNextBox(QMessageBox::Ok, [&] {
        view->newUserMessage(first, 0);
        seenWhileOpen.append(status->text());
        view->newUserMessage(second, 0);
        seenWhileOpen.append(status->text());
        view->newUserMessage(QStringLiteral("Uploading"), 1);
        seenWhileOpen.append(status->text());
    });
    view->newUserMessage(first, 0);
    EXPECT_EQ(seenWhileOpen,
              (QStringList{QStringLiteral("The service is <b>down</b>."), second, QStringLiteral("Uploading")}));
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().at(0).title, QStringLiteral("Network Message"));
    EXPECT_EQ(shownBoxes().at(0).text, first);
    EXPECT_EQ(shownBoxes().at(0).icon, int(QMessageBox::Warning));
    EXPECT_EQ(status->textFormat(), Qt::PlainText);

    answerNextBox(QMessageBox::Ok);
    view->newUserMessage(first, 0);
    EXPECT_EQ(shownBoxes().size(), 2);

    // From the client: queued to the GUI thread, type 1 to the status line.
    emit client()->newUserMessage(QStringLiteral("Logged in successfully."), 1);
    EXPECT_EQ(status->text(), QStringLiteral("The service is <b>down</b>."));
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), QStringLiteral("Logged in successfully."));
}

TEST_F(MainViewTest, ProgressHeldToTheBar)
{
    CovaPlugView* view = makePlugView();
    QProgressBar* bar = view->progressBar();
    ASSERT_NE(bar, nullptr);
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    struct Case
    {
        const char* what;
        qint64 position;
        qint64 total;
        int value; // -1: reset
    };
    const Case cases[] = {
        {"half", 500, 1000, 500},
        {"start resets", 0, 1000, -1},
        {"a third", 1, 3, 333},
        {"no total", 5, 0, -1},
        {"past the total", 1500, 1000, 1000},
        {"largest position", kMax, 1, 1000},
        {"negative total", 5, -10, -1},
        {"negative position", -5, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QLatin1String(c.what);
        view->handleProgressEvent(new ZuProgressEvent(view, c.position, c.total, text));
        EXPECT_EQ(bar->value(), c.value);
        EXPECT_EQ(view->statusTextLabel()->text(), text);
    }
    view->handleProgressEvent(new ZuProgressEvent(view, 500, 1000, QString()));
    view->setClosing(true);
    EXPECT_TRUE(view->handleProgressEvent(new ZuProgressEvent(view, 900, 1000, QStringLiteral("late"))));
    EXPECT_EQ(bar->value(), 500);
    EXPECT_TRUE(view->statusTextLabel()->text().isEmpty());
}

// The status line ends with the synchronisation's or the opening's last
// message, whatever order a transfer's last progress and that message
// arrive in: a report made before the line took a text is older than it and
// moves the bar only. Reports come from a worker thread as a transfer's do,
// the message through the client's queued signal. Something posted while
// the first report is handled (a transfer's next report, under load) lets
// the event processing inside that handling deliver what waits: the message
// then overtakes the reports queued before it. A downloaded file's
// announcement reports once the message is on its way.
TEST_F(MainViewTest, TheLastMessageOutlastsEarlierProgress)
{
    CovaPlugView* view = makePlugView();
    ZuMediaProjectClient* mediaClient = client();
    ASSERT_NE(mediaClient, nullptr);
    mediaClient->setProgressHandler(view);
    QProgressBar* bar = view->progressBar();
    QLabel* status = view->statusTextLabel();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(status, nullptr);
    const QString uploading = QStringLiteral("Uploading  take.wav");
    const QString complete = QStringLiteral("Sync Project complete.");
    const QString notInTheCloud = QStringLiteral("Song: saved changes not in the cloud; Sync Project sends them.");
    const QString loaded = QStringLiteral("Loading project successful.");
    struct Report
    {
        double fraction;
        QString text;
    };
    enum class Via { UserMessage, StatusText };
    struct Case
    {
        const char* what;
        QList<Report> before; // reported before the message is sent
        bool fileAnnounced;   // a downloaded file announced before it
        QString message;
        Via via;
        QList<Report> after; // reported once the message is shown
        QString shown;
        int value; // -1: reset
    };
    const Case cases[] = {
        {"the upload's last progress", {{0.4, uploading}, {1.0, uploading}}, false, complete, Via::UserMessage,
         {}, complete, 1000},
        {"the opening's end", {{0.4, uploading}, {1.0, uploading}}, false, notInTheCloud, Via::UserMessage, {},
         notInTheCloud, 1000},
        {"a report without text", {{0.4, uploading}, {0.7, QString()}}, false, complete, Via::UserMessage, {},
         complete, 700},
        {"a downloaded file's announcement", {}, true, complete, Via::UserMessage, {}, complete, -1},
        {"a text set on the line", {{0.4, uploading}, {1.0, uploading}}, false, loaded, Via::StatusText, {},
         loaded, 1000},
        {"a report made after the message", {{1.0, uploading}}, false, complete, Via::UserMessage,
         {{0.5, QStringLiteral("Downloading  b.wav")}}, QStringLiteral("Downloading  b.wav"), 500},
    };
    const QString announced = QDir(QDir::tempPath()).filePath(QStringLiteral("take.wav"));
    const auto report = [view](const QList<Report>& reports) {
        std::thread transfer([&] {
            for (const Report& r : reports)
                view->progress(r.fraction, r.text);
        });
        transfer.join();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setDisplayText(QString());
        bar->reset();
        QMetaObject::Connection postOnce;
        postOnce = QObject::connect(bar, &QProgressBar::valueChanged, [&postOnce] {
            QObject::disconnect(postOnce);
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        });
        report(c.before);
        if (c.fileAnnounced)
            emit mediaClient->mediaFileReceived(announced);
        if (c.via == Via::UserMessage) {
            emit mediaClient->newUserMessage(c.message, 1);
        } else {
            const QString text = c.message;
            QMetaObject::invokeMethod(view, [view, text] { view->setStatusText(text); }, Qt::QueuedConnection);
        }
        ASSERT_TRUE(reportsDelivered(view));
        QObject::disconnect(postOnce);
        report(c.after);
        ASSERT_TRUE(reportsDelivered(view));
        EXPECT_EQ(status->text(), c.shown);
        EXPECT_EQ(view->statusText(), c.shown);
        EXPECT_EQ(bar->value(), c.value);
    }
    mediaClient->setProgressHandler(nullptr);
}

// A session's first "Create Project" uploads the new project's file before
// the client has a progress handler: that upload's name names no later
// request (the listing after an opening, the poll), so the status line ends
// with the opening's last message.
TEST_F(MainViewTest, AnOpeningsLastMessageOutlastsAnEarlierUpload)
{
    const QString complete = QStringLiteral("Sync Project complete.");
    const QString notInTheCloud = QStringLiteral("%1: saved changes not in the cloud; Sync Project sends them.");
    struct Case
    {
        const char* action;
        const char* opener; // alice created the project; another opener is its member
        bool savedEdit;     // the project has a local save the service lacks
        bool merged;        // the opening ends with notInTheCloud
    };
    const Case cases[] = {
        {"Open Project", CloudSession::kAlice, true, true},
        {"Open Project", CloudSession::kAlice, false, false},
        {"Download Project", CloudSession::kBob, false, false},
    };
    // A new window logged in as the user; its project browser.
    const auto startSession = [this](const char* user) -> CovaProjectTreeView* {
        // The old window goes before the next one comes.
        m_view.reset();
        CovaPlugView* view = makePlugView();
        if (!logIn(client(), QLatin1String(user)))
            return nullptr;
        // What others did before ("alice is offline.") is told now.
        pollOnce(client());
        view->show();
        return projectBrowser(view);
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " by " + c.opener + (c.savedEdit ? ", saved edit" : ""));
        const QString opened = QStringLiteral("StatusOpened%1").arg(round);
        const QString other = QStringLiteral("StatusOther%1").arg(round);
        ++round;
        CovaProjectTreeView* browser = startSession(CloudSession::kAlice);
        ASSERT_NE(browser, nullptr);
        answerNextInput(opened);
        ASSERT_TRUE(clickButton(browser, QStringLiteral("Create Project")));
        ZuMediaProject* project = ZuMediaProjectHandler::instance()->currentProject();
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        if (c.savedEdit) {
            project->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName(QStringLiteral("Saved"));
            ASSERT_TRUE(ZuMediaProjectHandler::instance()->saveProject(true, false));
        }
        if (QLatin1String(c.opener) != kAlice) {
            const quint64 member = quint64(CloudSession::instance()->userId(QLatin1String(c.opener)));
            ASSERT_TRUE(client()->addProjectMember(project, client()->buddyInList(member), QString()));
            // The opener's machine holds no copy (here both share one HOME).
            const QString folder = client()->localProjectFolder(project);
            ZuMediaProjectHandler::instance()->closeProject();
            ASSERT_TRUE(QDir(folder).removeRecursively());
            browser = startSession(c.opener);
            ASSERT_NE(browser, nullptr);
        }
        answerNextInput(other);
        ASSERT_TRUE(clickButton(browser, QStringLiteral("Create Project")));
        ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
        ASSERT_EQ(handler->currentProject()->nodeName(), other);

        ASSERT_TRUE(pressOnRow(browser, opened, id, QString::fromLatin1(c.action)));
        ASSERT_NE(handler->currentProject(), nullptr);
        ASSERT_EQ(handler->currentProject()->projectId(), id);

        const QString end = c.merged ? notInTheCloud.arg(opened) : complete;
        QLabel* status = m_view->statusTextLabel();
        ASSERT_NE(status, nullptr);
        ASSERT_TRUE(spinUntil([status, &end] { return status->text() == end; })) << status->text().toStdString();
        // A poll, and every report it made delivered.
        pollOnce(client());
        ASSERT_TRUE(reportsDelivered(m_view.get()));
        EXPECT_EQ(status->text(), end);
    }
}

TEST_F(MainViewTest, NamedFolders)
{
    // The registry stand-in names the Program Files folder.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tarvik");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile registry(folder + QStringLiteral("/registry.ini"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly | QIODevice::Append));
    registry.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                   "ProgramFilesDir=D:\\Programs\\Audio\n");
    registry.close();
    ZuRegistry::reloadSystem();

    CovaPlugView* view = makePlugView();
    struct Case
    {
        const char* name;
        QString expected;
    };
    const Case cases[] = {
        {"Program Files", QStringLiteral("D:/Programs/Audio")},
        {"Style", QStringLiteral(":/images/stylesheet.txt")},
        {"Image", QStringLiteral(":/images")},
        {"Skin", QStringLiteral(":/images/loxskin1.xml")},
        {"AudioFiles", QStringLiteral("projects/audio")},
        {"AudioRecord", QString()},
        {"skin", QString()},
        {"Other", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->pathFor(QLatin1String(c.name)), c.expected) << c.name;

    ZuSettingsStore::open()->setValue(QStringLiteral("path/importAudioFilePath"), QStringLiteral("/srv/audio"));
    EXPECT_EQ(view->pathFor(QStringLiteral("AudioFiles")), QStringLiteral("/srv/audio"));

    auto* project = new ZuMediaProject;
    project->setProjectFolder(QDir::temp().filePath(QStringLiteral("song")));
    ZuMediaProjectHandler::instance()->setProject(project);
    EXPECT_EQ(view->pathFor(QStringLiteral("AudioRecord")), project->mediaFilePath(1, QString()));
    EXPECT_FALSE(view->pathFor(QStringLiteral("AudioRecord")).isEmpty());
}

// The pages go first, then the process object logs out; "Stereo Out" keeps
// no source of the process object that is gone.
TEST_F(MainViewTest, TeardownLoggedIn)
{
    CovaPlugView* view = makePlugView();
    ZuAudioChannel* output = m_mixer->defaultOutputChannel();
    ASSERT_NE(output, nullptr);
    ZuAudioProcess* process = view->processObject();
    EXPECT_TRUE(output->ports().at(0)->sources().contains(process));
    ASSERT_TRUE(logIn(client(), kAlice));

    QPointer<QWidget> page = view->pages().value(1);
    ASSERT_NE(page, nullptr);
    bool pagesGoneAtLogOut = false;
    QObject::connect(client(), &ZuMediaProjectClient::aboutToLogOut, client(),
                     [&] { pagesGoneAtLogOut = page.isNull(); });
    const int before = logouts();
    m_view.reset();
    EXPECT_TRUE(pagesGoneAtLogOut);
    EXPECT_EQ(logouts(), before + 1);
    EXPECT_TRUE(output->ports().at(0)->sources().isEmpty());
    EXPECT_EQ(ZuMediaProjectHandler::instance(), nullptr);
}


// The workspace's editing panel: its four buttons press the stand-alone
// process object's "Erase", "Undo", "Redo" and "Save" on the open project.
TEST_F(MainViewTest, EditingPanelPressesTheProcessObjectsValues)
{
    constexpr int kWorkspaceTab = 3;
    CovaPlugView* view = makePlugView();
    ASSERT_TRUE(logIn(client(), kAlice));
    view->show();
    view->tabStrip()->setCurrentIndex(kWorkspaceTab);
    auto* workspace = qobject_cast<CovaWorkspaceTabView*>(view->pages().value(kWorkspaceTab));
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(workspace->editingPanel(), nullptr);
    QMap<QString, QGuiOnOffButton*> buttons;
    for (QGuiOnOffButton* button : workspace->editingPanel()->findChildren<QGuiOnOffButton*>()) {
        QGuiValue* value = button->model();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, view->processObject()->valueByName(value->name())) << value->name().toStdString();
        buttons.insert(value->name(), button);
    }
    ASSERT_EQ(buttons.keys(), (QStringList{"Erase", "Redo", "Save", "Undo"}));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto* project = new ZuMediaProject;
    project->setProjectFolder(folder.path());
    project->setFilePath(folder.filePath(QStringLiteral("song.mediaprj")));
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    handler->setProject(project);
    ZuMediaTrack* track = project->createTrack(ZuMediaTrack::kAudio, nullptr, 0);
    ZuMediaClip* clip = track->createClip(1);
    clip->setTimes(0.0, 1.0, 0.0);
    clip->setSelected(true);
    project->addUndoPoint(QStringLiteral("Clip"));
    const int edited = project->undoIndex();

    struct Case
    {
        const char* button;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Erase",
         [&] {
             EXPECT_EQ(handler->pendingErasures(), 1);
             handler->tick();
             EXPECT_TRUE(handler->currentProject()->rootNode()->allClips().isEmpty());
         }},
        {"Undo", [&] { EXPECT_EQ(handler->currentProject()->undoIndex(), edited); }},
        {"Redo", [&] { EXPECT_EQ(handler->currentProject()->undoIndex(), edited + 1); }},
        {"Save",
         [&] {
             EXPECT_TRUE(QFile::exists(handler->currentProject()->filePath()));
             EXPECT_FALSE(handler->currentProject()->isModified());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QGuiOnOffButton* button = buttons.value(QLatin1String(c.button));
        QTest::mouseClick(button, Qt::LeftButton);
        c.check();
        // A push button: back to 0 once it acted.
        EXPECT_EQ(button->model()->value(), 0.0);
    }
}

// As a user would: on the Projects tab, "Create Project" asks for a name and
// opens the new cloud project, "Sync Project" uploads it, and "Open
// Project" opens it again once closed.
TEST_F(MainViewTest, ProjectsTabCreatesSyncsAndOpensAProject)
{
    CovaPlugView* view = makePlugView();
    ASSERT_TRUE(logIn(client(), kAlice));
    view->show();
    auto* projects = qobject_cast<CovaProjectTabView*>(view->pages().value(CovaBasePlugView::kProjectsTab));
    ASSERT_NE(projects, nullptr);
    CovaProjectTreeView* browser = projects->projectTreeView();
    ASSERT_NE(browser, nullptr);
    const auto click = [browser](const QString& text) { return clickButton(browser, text); };

    answerNextInput(QStringLiteral("UserTune"));
    ASSERT_TRUE(click(QStringLiteral("Create Project")));
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ASSERT_NE(handler, nullptr);
    ZuMediaProject* created = handler->currentProject();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->nodeName(), QStringLiteral("UserTune"));
    const qint64 id = created->projectId();
    ZuMediaProjectTreeView* tree = browser->treeView();
    ASSERT_TRUE(spinUntil([tree, id] { return tree->findProjectItem(QStringLiteral("UserTune"), id) != nullptr; }));
    EXPECT_EQ(tree->mediaProject(), created);

    const int synced = CloudSession::instance()->successes(QStringLiteral("syncproject"));
    ASSERT_TRUE(click(QStringLiteral("Sync Project")));
    EXPECT_EQ(CloudSession::instance()->successes(QStringLiteral("syncproject")), synced + 1);

    handler->closeProject();
    tree->selectProjectItem(QStringLiteral("UserTune"), id);
    browser->projectItemSelected(tree->findProjectItem(QStringLiteral("UserTune"), id));
    ASSERT_TRUE(click(QStringLiteral("Open Project")));
    ASSERT_NE(handler->currentProject(), nullptr);
    EXPECT_EQ(handler->currentProject()->projectId(), id);
    EXPECT_EQ(tree->mediaProject(), handler->currentProject());
}

// A project with unsaved changes that another project replaces keeps them:
// "Create Project" writes them first, and "Open Project", which reads the
// cloud copy, shows them again.
TEST_F(MainViewTest, SwitchingProjectsKeepsUnsavedChanges)
{
    CovaPlugView* view = makePlugView();
    ASSERT_TRUE(logIn(client(), kAlice));
    view->show();
    auto* projects = qobject_cast<CovaProjectTabView*>(view->pages().value(CovaBasePlugView::kProjectsTab));
    ASSERT_NE(projects, nullptr);
    CovaProjectTreeView* browser = projects->projectTreeView();
    const auto click = [browser](const QString& text) { return clickButton(browser, text); };
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    answerNextInput(QStringLiteral("KeptEdits"));
    ASSERT_TRUE(click(QStringLiteral("Create Project")));
    ZuMediaProject* edited = handler->currentProject();
    ASSERT_NE(edited, nullptr);
    const qint64 id = edited->projectId();
    const QString file = edited->filePath();
    edited->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName(QStringLiteral("Unsaved"));
    ASSERT_TRUE(edited->isModified());

    answerNextInput(QStringLiteral("Replacement"));
    ASSERT_TRUE(click(QStringLiteral("Create Project")));
    ASSERT_EQ(handler->currentProject()->nodeName(), QStringLiteral("Replacement"));
    EXPECT_TRUE(QFile::exists(file));

    ZuMediaProjectTreeView* tree = browser->treeView();
    ASSERT_TRUE(spinUntil([tree, id] { return tree->findProjectItem(QStringLiteral("KeptEdits"), id) != nullptr; }));
    tree->selectProjectItem(QStringLiteral("KeptEdits"), id);
    browser->projectItemSelected(tree->findProjectItem(QStringLiteral("KeptEdits"), id));
    ASSERT_TRUE(click(QStringLiteral("Open Project")));
    ZuMediaProject* reopened = handler->currentProject();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->projectId(), id);
    QStringList names;
    for (ZuMediaTrack* track : reopened->allTracks(ZuMediaTrack::kVideo))
        names << track->nodeName();
    EXPECT_EQ(names, QStringList{QStringLiteral("Unsaved")});
}

// Ending the program and leaving a project keep the open project's edits:
// every trip ends with a restart (a new window, logged in again) and "Open
// Project", which shows what reached the local copy.
class ProgramEndTest : public MainViewTest
{
protected:
    // Files of this process grow no further than this: a full disk for the
    // project's file, with room for Qt's lock files.
    static constexpr rlim_t kFullDiskBytes = 256;

    CovaProjectTreeView* browser() { return projectBrowser(m_view.get()); }
    bool click(const QString& text) { return browser() && clickButton(browser(), text); }

    // A window logged in as alice.
    CovaPlugView* start()
    {
        CovaPlugView* view = makePlugView();
        EXPECT_TRUE(logIn(client(), kAlice));
        view->show();
        return view;
    }

    // "Create Project"; the new project, open, or null.
    ZuMediaProject* create(const QString& name)
    {
        answerNextInput(name);
        if (!click(QStringLiteral("Create Project")))
            return nullptr;
        ZuMediaProject* project = ZuMediaProjectHandler::instance()->currentProject();
        return project && project->nodeName() == name ? project : nullptr;
    }

    // "Create Project", then a video track "Unsaved" added and not saved.
    ZuMediaProject* createEdited(const QString& name)
    {
        ZuMediaProject* project = create(name);
        if (!project)
            return nullptr;
        project->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName(QStringLiteral("Unsaved"));
        return project->isModified() ? project : nullptr;
    }

    // "Open Project" on the project's row; false without the row or the button.
    bool openRow(const QString& name, qint64 id)
    {
        return pressOnRow(browser(), name, id, QStringLiteral("Open Project"));
    }

    // The program ends and starts again; "Open Project" on the project's
    // row. The names of the opened project's video tracks.
    QStringList restartAndOpen(const QString& name, qint64 id)
    {
        m_view.reset();
        start();
        ZuMediaProject* opened = nullptr;
        if (!openRow(name, id) || !(opened = ZuMediaProjectHandler::instance()->currentProject())
            || opened->projectId() != id)
            return {QStringLiteral("not opened")};
        QStringList names;
        for (ZuMediaTrack* track : opened->allTracks(ZuMediaTrack::kVideo))
            names << track->nodeName();
        return names;
    }

    static QString fullDiskReason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }
};

// Closing the window asks about unsaved edits: Yes saves, No ends without
// saving, Cancel keeps the program open, and so does a Yes whose save
// fails (its box says why). A window kept open closes on a later Yes.
TEST_F(ProgramEndTest, ClosingTheWindowAsksAboutUnsavedEdits)
{
    struct Case
    {
        const char* name;
        int answer;
        bool fullDisk;
        bool closes;
        QStringList reopened;
    };
    const QStringList unsaved{QStringLiteral("Unsaved")};
    const Case cases[] = {
        {"Yes saves", QMessageBox::Yes, false, true, unsaved},
        {"No ends without saving", QMessageBox::No, false, true, {}},
        {"Cancel keeps the program open", QMessageBox::Cancel, false, false, unsaved},
        {"a Yes onto a full disk keeps it open", QMessageBox::Yes, true, false, unsaved},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Closing%1").arg(++n);
        CovaPlugView* view = start();
        ZuMediaProject* project = createEdited(name);
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        const QByteArray before = orvanta::test::readFile(project->filePath());
        {
            ZuMainWindowEnding ending(view);
            const int boxes = shownBoxes().size();
            answerNextBox(c.answer);
            bool closed = false;
            if (c.fullDisk) {
                answerNextBox(QMessageBox::Ok);
                FileSizeLimit full(kFullDiskBytes);
                ASSERT_TRUE(full.active());
                closed = view->close();
            } else {
                closed = view->close();
            }
            EXPECT_EQ(closed, c.closes);
            ASSERT_GT(shownBoxes().size(), boxes);
            EXPECT_EQ(shownBoxes().at(boxes).text, QStringLiteral("Save changes to project %1?").arg(name));
            if (c.fullDisk) {
                ASSERT_EQ(shownBoxes().size(), boxes + 2);
                EXPECT_EQ(shownBoxes().at(boxes + 1).text,
                          QStringLiteral("Project could not be saved.\n%1").arg(fullDiskReason()));
            }
            if (!c.closes) {
                EXPECT_TRUE(view->isVisible());
                EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);
                EXPECT_TRUE(project->isModified());
                EXPECT_EQ(orvanta::test::readFile(project->filePath()), before);
                answerNextBox(QMessageBox::Yes);
                EXPECT_TRUE(view->close());
            }
            EXPECT_EQ(pendingBoxAnswers(), 0);
        }
        EXPECT_EQ(restartAndOpen(name, id), c.reopened);
        m_view.reset();
    }
}

// A termination signal saves without a question and without any box, a
// failed save (a full disk) included, whose reason goes to the error
// stream; the window then closes without asking.
TEST_F(ProgramEndTest, ATerminationSignalSavesWithoutABox)
{
    struct Case
    {
        const char* name;
        bool fullDisk;
        QStringList reopened;
    };
    const Case cases[] = {
        {"room on the disk", false, {QStringLiteral("Unsaved")}},
        {"a full disk", true, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Signalled%1").arg(++n);
        CovaPlugView* view = start();
        ZuMediaProject* project = createEdited(name);
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        // A pipe, as the program's standard error often is: no file size
        // limit holds it up.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::FILE* errors = ::fdopen(ends[1], "w");
        ASSERT_NE(errors, nullptr);
        {
            ZuMainWindowEnding ending(view, errors);
            const int boxes = shownBoxes().size();
            bool saved = false;
            if (c.fullDisk) {
                FileSizeLimit full(kFullDiskBytes);
                ASSERT_TRUE(full.active());
                saved = ending.saveWithoutAsking();
            } else {
                saved = ending.saveWithoutAsking();
            }
            EXPECT_EQ(saved, !c.fullDisk);
            EXPECT_TRUE(view->close());
            EXPECT_EQ(shownBoxes().size(), boxes) << "no box on a signal";
        }
        std::fclose(errors);
        QByteArray text;
        char block[512];
        ssize_t got = 0;
        while ((got = ::read(ends[0], block, sizeof(block))) > 0)
            text.append(block, int(got));
        ::close(ends[0]);
        const QString written = QString::fromLocal8Bit(text);
        if (c.fullDisk)
            EXPECT_TRUE(written.contains(QStringLiteral("Project could not be saved. %1").arg(fullDiskReason())))
                << written.toStdString();
        else
            EXPECT_TRUE(written.isEmpty()) << written.toStdString();
        EXPECT_EQ(restartAndOpen(name, id), c.reopened);
        m_view.reset();
    }
}

// The log-out button saves the open project first; when that fails, the
// box says why and the question follows. Cancel, or a Yes onto the still
// full disk, keep the user logged in with the project and its edits, and
// a later log-out with room saves them; a Yes with room again saves and
// logs out; No logs out without saving.
TEST_F(ProgramEndTest, LogOutOntoAFullDiskKeepsTheUserAndTheEdits)
{
    const QStringList unsaved{QStringLiteral("Unsaved")};
    const struct
    {
        const char* name;
        int answer;
        bool roomAtTheQuestion;
        bool logsOut;
        QStringList reopened;
    } cases[] = {
        {"Cancel", QMessageBox::Cancel, false, false, unsaved},
        {"Yes onto the full disk", QMessageBox::Yes, false, false, unsaved},
        {"Yes with room again", QMessageBox::Yes, true, true, unsaved},
        {"No", QMessageBox::No, false, true, {}},
    };
    // Lives as long as the answers that lift it may wait.
    std::unique_ptr<FileSizeLimit> full;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CovaPlugView* view = start();
        const QString name = QStringLiteral("LeavingFull%1").arg(++n);
        ZuMediaProject* project = createEdited(name);
        ASSERT_NE(project, nullptr);
        const qint64 id = project->projectId();
        const int before = logouts();
        const int boxes = shownBoxes().size();
        const bool failsAgain = c.answer == QMessageBox::Yes && !c.roomAtTheQuestion;
        full = std::make_unique<FileSizeLimit>(kFullDiskBytes);
        ASSERT_TRUE(full->active());
        answerNextBox(QMessageBox::Ok);
        // The log-out goes on with room: the in-process service writes too.
        const bool room = c.roomAtTheQuestion || c.logsOut;
        answerNextBox(c.answer, [&full, room] {
            if (room)
                full.reset();
        });
        if (failsAgain)
            answerNextBox(QMessageBox::Ok, [&full] { full.reset(); });
        QTest::mouseClick(view->logoutButton(), Qt::LeftButton);
        full.reset();
        ASSERT_EQ(shownBoxes().size(), boxes + (failsAgain ? 3 : 2));
        EXPECT_EQ(shownBoxes().at(boxes).text, QStringLiteral("Project could not be saved.\n%1").arg(fullDiskReason()));
        EXPECT_EQ(shownBoxes().at(boxes + 1).text, QStringLiteral("Save changes to project %1?").arg(name));
        QCoreApplication::processEvents();
        EXPECT_EQ(client()->isLoggedIn(), !c.logsOut);
        EXPECT_EQ(logouts(), before + (c.logsOut ? 1 : 0));
        if (!c.logsOut) {
            EXPECT_TRUE(view->loginView() == nullptr || view->loginView()->isHidden());
            EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);
            EXPECT_TRUE(project->isModified());
            QTest::mouseClick(view->logoutButton(), Qt::LeftButton);
            EXPECT_FALSE(client()->isLoggedIn());
            EXPECT_TRUE(spinUntil([] { return ZuMediaProjectHandler::instance()->currentProject() == nullptr; }));
            EXPECT_EQ(logouts(), before + 1);
        }
        EXPECT_EQ(pendingBoxAnswers(), 0);
        EXPECT_EQ(restartAndOpen(name, id), c.reopened);
        m_view.reset();
    }
}

// The project's file removed from outside after it was written: closing
// the window, logging out and opening another project ask before they
// write it again (Yes writes it, No goes on without it, Cancel stays), with
// or without room on the disk, and write nothing without edits.
TEST_F(ProgramEndTest, AProjectFileRemovedFromOutsideIsAskedAboutFirst)
{
    enum Way
    {
        CloseTheWindow,
        LogOut,
        OpenAnother
    };
    const struct
    {
        const char* name;
        Way way;
    } ways[] = {{"closing the window", CloseTheWindow}, {"logging out", LogOut}, {"opening another", OpenAnother}};
    constexpr int kNoBox = 0;
    const struct
    {
        const char* name;
        bool edited;
        bool full;
        int answer;
        bool goesOn;
        bool written;
    } cases[] = {
        {"no edits", false, false, kNoBox, true, false},
        {"no edits, full disk", false, true, kNoBox, true, false},
        {"Yes", true, false, QMessageBox::Yes, true, true},
        {"No", true, false, QMessageBox::No, true, false},
        {"Cancel", true, false, QMessageBox::Cancel, false, false},
        {"Yes onto a full disk", true, true, QMessageBox::Yes, false, false},
        {"No, full disk", true, true, QMessageBox::No, true, false},
    };
    // Lives as long as the answers that lift it may wait.
    std::unique_ptr<FileSizeLimit> full;
    int n = 0;
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            CovaPlugView* view = start();
            ++n;
            const QString otherName = QStringLiteral("Elsewhere%1").arg(n);
            ZuMediaProject* other = create(otherName);
            ASSERT_NE(other, nullptr);
            const qint64 otherId = other->projectId();
            const QString name = QStringLiteral("Removed%1").arg(n);
            ZuMediaProject* project = c.edited ? createEdited(name) : create(name);
            ASSERT_NE(project, nullptr);
            ASSERT_EQ(project->isModified(), c.edited);
            const QString file = project->filePath();
            ASSERT_TRUE(QFile::remove(file));

            std::unique_ptr<ZuMainWindowEnding> ending;
            if (way.way == CloseTheWindow)
                ending = std::make_unique<ZuMainWindowEnding>(view);
            const int boxes = shownBoxes().size();
            const int before = logouts();
            bool wentOn = false;
            if (c.full) {
                full = std::make_unique<FileSizeLimit>(kFullDiskBytes);
                ASSERT_TRUE(full->active());
            }
            // What goes on after the question has room: the service writes too.
            const bool goesOn = c.goesOn;
            if (c.answer != kNoBox)
                answerNextBox(c.answer, [&full, goesOn] {
                    if (goesOn)
                        full.reset();
                });
            if (c.full && c.answer == QMessageBox::Yes)
                answerNextBox(QMessageBox::Ok, [&full] { full.reset(); });
            // Without a question, nothing the service does meets the limit first.
            if (c.answer == kNoBox && way.way != CloseTheWindow)
                full.reset();
            switch (way.way) {
            case CloseTheWindow:
                wentOn = view->close();
                break;
            case LogOut:
                QTest::mouseClick(view->logoutButton(), Qt::LeftButton);
                wentOn = !client()->isLoggedIn();
                break;
            case OpenAnother:
                EXPECT_TRUE(openRow(otherName, otherId));
                wentOn = ZuMediaProjectHandler::instance()->currentProject()
                         && ZuMediaProjectHandler::instance()->currentProject()->projectId() == otherId;
                break;
            }
            full.reset();
            EXPECT_EQ(wentOn, c.goesOn);
            EXPECT_EQ(QFile::exists(file), c.written);
            QStringList expected;
            if (c.answer != kNoBox)
                expected << QStringLiteral("Save changes to project %1?").arg(name);
            if (c.full && c.answer == QMessageBox::Yes)
                expected << QStringLiteral("Project could not be saved.\n%1").arg(fullDiskReason());
            EXPECT_EQ(shownBoxTexts(boxes), expected);
            if (c.answer != kNoBox) {
                EXPECT_EQ(shownBoxes().value(boxes).buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            }
            if (!c.goesOn) {
                EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);
                EXPECT_TRUE(project->isModified());
                EXPECT_TRUE(client()->isLoggedIn());
                EXPECT_EQ(logouts(), before);
                EXPECT_TRUE(view->isVisible());
            }
            EXPECT_EQ(pendingBoxAnswers(), 0);
            ending.reset();
            m_view.reset();
        }
    }
}

// A project whose open one cannot be saved is not created when the
// question that follows the failed save is cancelled, or its Yes fails
// too: the service hears of nothing, no row appears, the status line says
// why, and the open project keeps its edits.
TEST_F(ProgramEndTest, CreateProjectRefusedWhenTheOpenProjectCannotBeSaved)
{
    CovaPlugView* view = start();
    ZuMediaProject* project = createEdited(QStringLiteral("StaysOpen"));
    ASSERT_NE(project, nullptr);
    const struct
    {
        const char* name;
        int answer;
    } cases[] = {{"Cancel", QMessageBox::Cancel}, {"Yes onto the full disk", QMessageBox::Yes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int requests = CloudSession::instance()->requests(QStringLiteral("createproject"));
        const int boxes = shownBoxes().size();
        ZuMediaProjectTreeView* tree = browser()->treeView();
        const int rows = tree->projectItems().size();
        view->setDisplayText(QString());
        answerNextInput(QStringLiteral("NeverMade"));
        answerNextBox(QMessageBox::Ok);
        answerNextBox(c.answer);
        if (c.answer == QMessageBox::Yes)
            answerNextBox(QMessageBox::Ok);
        {
            FileSizeLimit full(kFullDiskBytes);
            ASSERT_TRUE(full.active());
            ASSERT_TRUE(click(QStringLiteral("Create Project")));
        }
        ASSERT_EQ(shownBoxes().size(), boxes + (c.answer == QMessageBox::Yes ? 4 : 3));
        EXPECT_EQ(shownBoxes().at(boxes + 1).text,
                  QStringLiteral("Project could not be saved.\n%1").arg(fullDiskReason()));
        EXPECT_EQ(shownBoxes().at(boxes + 2).text, QStringLiteral("Save changes to project StaysOpen?"));
        EXPECT_EQ(CloudSession::instance()->requests(QStringLiteral("createproject")), requests);
        const QString refused = QStringLiteral("NeverMade was not created: the open project could not be saved.");
        QLabel* status = view->statusTextLabel();
        EXPECT_TRUE(spinUntil([status, &refused] { return status->text() == refused; }))
            << status->text().toStdString();
        EXPECT_EQ(ZuMediaProjectHandler::instance()->currentProject(), project);
        EXPECT_TRUE(project->isModified());
        for (ZuMediaProjectProperties* record : client()->cloudProjects())
            EXPECT_NE(record->name(), QStringLiteral("NeverMade"));
        EXPECT_EQ(tree->projectItems().size(), rows);
        EXPECT_EQ(pendingBoxAnswers(), 0);
    }
}

} // namespace
