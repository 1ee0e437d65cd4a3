/*
 * Builds the main view in one of two layouts and keeps its pages, status line and progress bar in
 * step with the client. createUserInterface() picks the layout: the collaboration one can show a
 * log-in page first and hold back the tab strip and pages, the full-tab one makes everything at
 * once. Afterwards events drive the view: a log-in change swaps the log-in page and the tabs,
 * messages go to the status line or a box, and progress events move the bar. The process object
 * has to be set before createUserInterface(), which builds nothing without it.
 */
#include "cova/shell/covabaseplugview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zugradientframe.h"
#include "cova/shell/covaloginview.h"
#include "cova/shell/covapasswordview.h"
#include "cova/shell/covabaseprocess.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covaprofileview.h"
#include "cova/shell/covatrackstabview.h"
#include "cova/shell/covausertabview.h"
#include "cova/shell/covaworkspace.h"
#include "cova/shell/covaworkspacetabview.h"
#include "cova/social/covabuddiestabview.h"
#include "cova/social/covachattabview.h"
#include "cova/social/covafriendstabview.h"
#include "cova/social/covamessagetabview.h"
#include "cova/social/covaprojecttabview.h"
#include "framework/imagepath.h"
#include "framework/zuapplicationbase.h"
#include "framework/zuprogressevent.h"
#include "framework/zuprogresshandlerdelegator.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zuguibuttonmovie.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace {

const QString kVersionText = QStringLiteral("1.0.0");
const QString kBackgroundImage = QStringLiteral("bg.png");
const QString kLogoutImage = QStringLiteral("onoffbuttonsmall.png");
const QString kTabImage = QStringLiteral("onoffbuttontab.png");
const QString kExtensionTabImage = QStringLiteral("onoffbuttontabextension.png");
const QString kCancelImage = QStringLiteral("cancelbutton.png");
const QString kTransparent = QStringLiteral("background-color: transparent;");
const QString kWorkspaceStyle =
    QStringLiteral("background-color: rgb(37, 40, 45); border: 1px solid rgb(107, 114, 122); border-radius: 6px;");
const QString kStatusPanelStyle =
    QStringLiteral("background-color: rgb(0, 0, 0); border: 1px solid rgb(0, 0, 0); border-radius: 4px;");
const QString kProgressStyle = QStringLiteral(
    "QProgressBar:horizontal {background: rgba(80, 80, 80, 100);padding: 0px;text-align: center;"
    "border: 1px solid rgb(0,0,0);border-radius: 2px}QProgressBar::chunk:horizontal {background: "
    "rgb(124, 156, 192); border: 1px solid rgb(139, 172, 208); border-radius: 2px;}QProgressBar {color: "
    "rgb(220, 220, 220);}");
const QString kStatusTextStyle = QStringLiteral("color:rgb(210, 210, 210)");
const QString kAboutStyle = QStringLiteral("color:rgb(220,220,220);");
const QColor kPageColor(37, 40, 45);
const QColor kGradientTop(90, 90, 90);
const QColor kGradientMiddle(50, 50, 50);
const QColor kGradientBottom(5, 6, 10);
constexpr double kGradientMiddleStop = 0.8;

constexpr QSize kContentSize(1024, 730);
constexpr QPoint kLogoutPosition(946, 13);
constexpr QPoint kTabStripPosition(16, 13);
// The strip ends at x = 16 + 926 = 942, four pixels short of the log-out button at 946.
constexpr QSize kTabStripSize(926, 28);
constexpr int kTabGap = 1;
constexpr QPoint kStatusPanelPosition(270, 681);
constexpr QSize kStatusPanelSize(484, 35);
constexpr QPoint kProgressPosition(1, 22);
constexpr QSize kProgressSize(446, 12);
constexpr int kProgressFontPixels = 10;
constexpr QPoint kStatusTextPosition(36, 0);
constexpr QSize kStatusTextSize(446, 20);
constexpr QPoint kLogoPosition(884, 680);
constexpr QSize kLogoSize(120, 36);
constexpr int kAboutPointSize = 16;

// The full-tab layout.
const QString kFullTabBackgroundImage = QStringLiteral("bg1.png");
const QString kFullTabStripImage = QStringLiteral("tabSwitch.png");
const QString kFullTabBusyImage = QStringLiteral("serverBusy.png");
const QString kFullTabInfoImage = QStringLiteral("infotext.png");
const QString kFullTabLogoImage = QStringLiteral("logo.png");
const QString kFullTabBusyValue = QStringLiteral("Busy");
const QString kFullTabProgressStyle = QStringLiteral(
    "QProgressBar:horizontal {border: 1px solid gray;border-radius: 2px;background: rgb(60,60,60);padding: "
    "0px;text-align: center;font-size: 8pt;}QProgressBar::chunk:horizontal {background: qlineargradient(x1: 0, "
    "y1: 0.8, x2: 1, y2: 0.2, stop: 0 %1, stop: 1 %2);}");
const QColor kFullTabProgressColor(0, 166, 255);
const QString kFullTabStatusStyle = QStringLiteral("color:rgb(36, 230, 255)");
constexpr QPoint kFullTabStripPosition(12, 22);
constexpr QSize kFullTabStripSize(1000, 25);
constexpr int kFullTabShadowOffset = 2;
constexpr QPoint kFullTabBusyPosition(168, 748);
constexpr QPoint kFullTabInfoPosition(168, 730);
constexpr QPoint kFullTabProgressPosition(200, 748);
// Shared by the status text and the progress bar below it: the text takes y 730 to 744 and the bar
// starts at 748.
constexpr QSize kFullTabStatusSize(596, 14);
constexpr QPoint kFullTabStatusPosition(200, 730);
constexpr QPoint kFullTabLogoPosition(834, 732);
constexpr int kFullTabWorkspaceWidth = 1024;
constexpr int kFullTabWorkspaceHeight = 730;

void paintPage(QWidget* page)
{
    QPalette palette = page->palette();
    palette.setColor(QPalette::All, QPalette::Window, kPageColor);
    page->setPalette(palette);
    // A child widget does not fill itself with its palette's window colour unless this is set.
    page->setAutoFillBackground(true);
}

// Position over total, held to 0..1; 0 without a total.
double progressFraction(qint64 position, qint64 total)
{
    if (position <= 0 || total <= 0)
        return 0.0;
    // 50 of 200 gives 0.25, and 250 of 200 is held at 1. The test above also keeps a total of 0
    // out of the division.
    return std::min(1.0, double(position) / double(total));
}

} // namespace

CovaBasePlugView::CovaBasePlugView(ZuObject* owner, bool workspace)
    : ZuGenericPlugView(owner)
    , m_workspaceFlag(workspace)
{
    // The workspace exists from construction on, so the pages built later can be handed it.
    if (m_workspaceFlag)
        m_workspace = new CovaWorkspace(static_cast<ZuApplication*>(this));
}

CovaBasePlugView::~CovaBasePlugView()
{
    // Set first, so that progress events and log-in changes arriving during the teardown are
    // dropped.
    m_closing = true;
    if (ZuMediaProjectClient* mediaClient = client())
        mediaClient->setProgressHandler(nullptr);
    releaseWorkspace();
}

void CovaBasePlugView::setProcessObject(CovaBaseProcess* process)
{
    m_process = process;
}

CovaBaseProcess* CovaBasePlugView::processObject() const
{
    // Null when no process object is set or when it is of another class, so callers have to check.
    return qobject_cast<CovaBaseProcess*>(m_process.data());
}

QList<QWidget*> CovaBasePlugView::pages() const
{
    // Asking for the pages builds them if they are still pending. buildPages() clears the flag
    // before it calls back in here, which keeps the two from calling each other without end.
    if (m_pagesPending)
        const_cast<CovaBasePlugView*>(this)->buildPages();
    QList<QWidget*> pages;
    // Pages destroyed in the meantime drop out, so an index into the result counts only the living
    // ones.
    for (const QPointer<QWidget>& page : m_pages) {
        if (page)
            pages.append(page);
    }
    return pages;
}

CovaLoginView* CovaBasePlugView::loginView() const
{
    return m_loginView;
}

ZuGuiMovie* CovaBasePlugView::tabStrip() const
{
    // Makes the strip if it is still pending, so a caller gets it even before the first log-in.
    const_cast<CovaBasePlugView*>(this)->buildTabStrip();
    return m_tabStrip;
}

QLabel* CovaBasePlugView::statusTextLabel() const
{
    return m_statusText;
}

QProgressBar* CovaBasePlugView::progressBar() const
{
    return m_progressBar;
}

QGuiOnOffButton* CovaBasePlugView::cancelButton() const
{
    // Made only by buildStatusPanel(), so the full-tab layout has no cancel button.
    return m_cancelButton;
}

QGuiOnOffButton* CovaBasePlugView::logoutButton() const
{
    // The log-out button is made together with the strip and may be pending too.
    const_cast<CovaBasePlugView*>(this)->buildTabStrip();
    return m_logoutButton;
}

QGuiOnOffButton* CovaBasePlugView::busyIndicator() const
{
    // Made only by the full-tab layout.
    return m_busyIndicator;
}

void CovaBasePlugView::setMainGradientColors()
{
    ZuGradientFrame::setGradientColors(kGradientTop, kGradientMiddle, kGradientBottom, kGradientMiddleStop);
}

ZuMediaProjectClient* CovaBasePlugView::client() const
{
    CovaBaseProcess* process = processObject();
    // Asks the process object each time instead of keeping a pointer of its own; without a process
    // the answer is null.
    return process ? process->client() : nullptr;
}

void CovaBasePlugView::releaseWorkspace()
{
    if (!m_workspace)
        return;
    m_workspace->release();
    // Cleared, so that a second call finds nothing to release.
    m_workspace = nullptr;
}

void CovaBasePlugView::createUserInterface()
{
    // Comes before the layouts, because the status panel takes its fonts from
    // QApplication::font().
    QApplication::setFont(normalFont());
    if (!processObject())
        return;
    if (m_collaborationLayout)
        buildCollaborationLayout();
    else
        buildFullTabLayout();
}

void CovaBasePlugView::buildCollaborationLayout()
{
    // Not null here: createUserInterface() has already checked it.
    CovaBaseProcess* process = processObject();
    ZuMediaProjectClient* mediaClient = process->client();
    // The project and friends pages are handed the message center, so without one nothing is
    // built.
    if (!mediaClient || !process->messageCenter())
        return;
    // Set on the application, so the style reaches the scroll bars of its other windows too, not
    // just those in this view.
    if (qApp)
        qApp->setStyleSheet(scrollBarStyleSheet());

    const bool loggedIn = mediaClient->isLoggedIn();
    connect(mediaClient, SIGNAL(loginChanged()), this, SLOT(loginChanged()));

    auto* background = new QGuiImage(this, imagePath(kBackgroundImage));
    background->move(0, 0);

    m_loginView = new CovaLoginView(background, mediaClient);
    m_loginView->setVisible(!loggedIn);

    m_tabContainer = new QWidget(background);
    m_tabContainer->setFixedSize(kContentSize);
    m_tabContainer->setStyleSheet(kTransparent);
    // The container and the log-in page share the background and are shown in turn; loginChanged()
    // swaps them.
    m_tabContainer->setVisible(loggedIn);

    // A window logged out shows its log-in page first; the hidden strip,
    // log-out button and pages follow, their images decoded after it.
    m_tabStripPending = true;
    // Both flags must be set before buildPages() runs, since each builder returns at once when its
    // own flag is clear.
    m_pagesPending = true;
    if (loggedIn)
        buildPages();
    else
        m_loginView->installEventFilter(this);

    buildStatusPanel(background);
    // Queued, so that a box opened by newUserMessage() runs its loop from the event loop and not
    // inside the client's emitting call.
    connect(mediaClient, SIGNAL(newUserMessage(QString, int)), this, SLOT(newUserMessage(QString, int)),
            Qt::QueuedConnection);

    // The image is fully transparent: it draws nothing and is there to take the click.
    auto* logo = new QGuiImage(this, Qt::transparent, kLogoSize.width(), kLogoSize.height());
    logo->move(kLogoPosition);
    connect(logo, SIGNAL(clicked()), this, SLOT(logoButtonPressed()));
}

void CovaBasePlugView::buildTabStrip()
{
    // Returns here once the strip is made, so the getters and buildPages() can call this in any
    // order.
    if (!m_tabStripPending || !m_tabContainer)
        return;
    m_tabStripPending = false;
    // The order has to match that of m_pages in buildPages(), because tabIndexChanged() uses the
    // strip's index to pick the page.
    QStringList texts{tr("Profile"), tr("Projects"), tr("Friends")};
    if (m_workspaceFlag)
        texts.append(tr("Workspace"));

    m_logoutButton = new QGuiOnOffButton(m_tabContainer, imagePath(kLogoutImage), true, true);
    m_logoutButton->setText(tr("Logout"));
    m_logoutButton->setTextFont(largeBoldFont());
    m_logoutButton->move(kLogoutPosition);
    connect(m_logoutButton, SIGNAL(buttonReleased()), this, SLOT(logoutClicked()));

    const bool inHost = ZuApplicationBase::applicationMode() == ZuApplicationBase::kModeInHost;
    m_tabStrip = new ZuGuiButtonMovie(imagePath(inHost ? kExtensionTabImage : kTabImage), texts, nullptr,
                                      m_tabContainer);
    m_tabStrip->setButtonSpacing(kTabGap);
    m_tabStrip->setButtonFont(largeBoldFont());
    m_tabStrip->move(kTabStripPosition);
    m_tabStrip->setFixedSize(kTabStripSize);
    m_tabStrip->setColors(Qt::black, Qt::black, Qt::transparent, Qt::transparent, 0);
    connect(m_tabStrip, SIGNAL(indexChanged(int)), this, SLOT(tabIndexChanged(int)));
    // No page exists yet at this point. If this sends indexChanged, the slot finds the pages still
    // pending or the list empty and does nothing; buildPages() shows the page for this index at
    // its end.
    m_tabStrip->setCurrentIndex(kProjectsTab);
}

void CovaBasePlugView::buildPages()
{
    if (!m_pagesPending)
        return;
    // Cleared before the work starts: pages() and tabIndexChanged() are called further down and
    // test it, and with the flag still set pages() would start the building again.
    m_pagesPending = false;
    // The filter waits for the log-in page's first paint, which no longer matters once a log-in or
    // a getter has started the building.
    if (m_loginView)
        m_loginView->removeEventFilter(this);
    // Below the pages, as the strip was always made first.
    buildTabStrip();
    CovaBaseProcess* process = processObject();
    ZuMediaProjectClient* mediaClient = process ? process->client() : nullptr;
    // The request thread reads the trust store now, after the first paint:
    // on a busy core it would hold that paint back.
    if (mediaClient)
        mediaClient->prepareRequests();
    if (!mediaClient || !m_tabContainer)
        return;
    auto* profile = new CovaProfileView(m_tabContainer, mediaClient, kPageWidth, kPageHeight);
    paintPage(profile);
    // A client was found above, so the process it came from is not null either.
    auto* projects = new CovaProjectTabView(m_tabContainer, mediaClient, process, process->messageCenter(),
                                            m_collaborationLayout);
    projects->setFixedSize(kPageWidth, kPageHeight);
    projects->hide();
    auto* friends = new CovaFriendsTabView(m_tabContainer, mediaClient, process->messageCenter());
    paintPage(friends);
    friends->setFixedSize(kPageWidth, kPageHeight);
    friends->hide();
    // Same order as the first three tab texts: profile 0, projects 1, friends 2.
    m_pages = {profile, projects, friends};
    if (m_workspaceFlag) {
        // The stand-alone process object's erase, undo, redo and save values
        // get their panel; inside a host there is no workspace tab.
        auto* workspace = new CovaWorkspaceTabView(m_tabContainer, mediaClient, m_workspace, kPageWidth,
                                                   kPageHeight, true, process);
        // A widget class paints its style-sheet box only when asked to.
        workspace->setAttribute(Qt::WA_StyledBackground);
        workspace->setStyleSheet(kWorkspaceStyle);
        paintPage(workspace);
        workspace->hide();
        // Goes last, as its text does in the strip, and so gets index 3.
        m_pages.append(workspace);
    }
    for (QWidget* page : pages())
        page->move(kPageX, kPageY);
    // Leaves just the page of the current tab visible. The profile page was not hidden when it was
    // made, so this call is what hides it if another tab is current.
    if (m_tabStrip)
        tabIndexChanged(m_tabStrip->currentIndex());
}

bool CovaBasePlugView::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the page sends events while it is destroyed, when it
    // is no log-in view any more.
    if (event->type() == QEvent::Paint && m_pagesPending && watched == m_loginView) {
        // One paint is enough; later ones must not queue the building again.
        watched->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, [this] { buildPages(); });
    }
    // The event still goes on to the base, so this filter only watches the paint and does not hold
    // it back.
    return ZuGenericPlugView::eventFilter(watched, event);
}

void CovaBasePlugView::buildFullTabLayout()
{
    CovaBaseProcess* process = processObject();
    ZuMediaProjectClient* mediaClient = process->client();
    // The pages need the client.
    if (!mediaClient)
        return;
    // Done at once here, before the pages are made; the collaboration layout leaves it to
    // buildPages().
    mediaClient->prepareRequests();
    auto* background = new QGuiImage(this, imagePath(kFullTabBackgroundImage));
    background->move(0, 0);

    // These texts and m_pages below must keep the same order, with the workspace before the tracks
    // in both. TRACKS is therefore index 6 with a workspace and 5 without one.
    QStringList texts{tr("USER"), tr("PROJECT"), tr("BUDDIES"), tr("CHAT"), tr("MESSAGES")};
    if (m_workspaceFlag)
        texts.append(tr("WORKSPACE"));
    texts.append(tr("TRACKS"));
    m_tabStrip = new ZuGuiMovie(imagePath(kFullTabStripImage), texts, nullptr, this);
    m_tabStrip->move(kFullTabStripPosition);
    m_tabStrip->setFixedSize(kFullTabStripSize);
    connect(m_tabStrip, SIGNAL(indexChanged(int)), this, SLOT(tabIndexChanged(int)));
    m_tabStrip->setColors(QColor(QStringLiteral("#F9FAFB")), QColor(QStringLiteral("#1FA097")),
                          QColor(QStringLiteral("#00AEC4")), QColor(QStringLiteral("#123437")),
                          kFullTabShadowOffset);

    m_pages = {new CovaUserTabView(background, mediaClient),
               new CovaProjectTabView(background, mediaClient, process, nullptr, false),
               new CovaBuddiesTabView(background, mediaClient, process),
               new CovaChatTabView(background, mediaClient), new CovaMessageTabView(background, mediaClient)};
    if (m_workspaceFlag)
        m_pages.append(new CovaWorkspaceTabView(background, mediaClient, m_workspace, kFullTabWorkspaceWidth,
                                                kFullTabWorkspaceHeight, false));
    m_pages.append(new CovaTracksTabView(background, mediaClient));
    // Held in a local list, so that the loop and its test for the first page look at the same
    // pages.
    const QList<QWidget*> shown = pages();
    for (QWidget* page : shown) {
        // The pages lie on top of each other just under the strip, and one is visible at a time.
        page->move(kFullTabPageX, m_tabStrip->height() + kFullTabPageGap);
        page->setVisible(page == shown.first());
    }

    connect(mediaClient, SIGNAL(newUserMessage(QString, int)), this, SLOT(newUserMessage(QString, int)),
            Qt::QueuedConnection);

    m_busyIndicator = new QGuiOnOffButton(this, mediaClient->valueByName(kFullTabBusyValue),
                                          imagePath(kFullTabBusyImage), false, true);
    m_busyIndicator->move(kFullTabBusyPosition);
    (new QGuiImage(this, imagePath(kFullTabInfoImage)))->move(kFullTabInfoPosition);

    m_progressBar = new QProgressBar(this);
    const QString progressColor = kFullTabProgressColor.name();
    // Both ends of the gradient get the same colour, so the bar is filled evenly.
    m_progressBar->setStyleSheet(kFullTabProgressStyle.arg(progressColor, progressColor));
    m_progressBar->setFixedSize(kFullTabStatusSize);
    m_progressBar->move(kFullTabProgressPosition);
    // handleProgressEvent() multiplies its 0..1 fraction by this same range.
    m_progressBar->setRange(0, kProgressRange);

    // The client's and other users' texts land here: never rich text.
    m_statusText = new QLabel(this);
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFixedSize(kFullTabStatusSize);
    m_statusText->move(kFullTabStatusPosition);
    m_statusText->setStyleSheet(kFullTabStatusStyle);

    // Without a handler, saved projects are simply not announced on the status line.
    if (ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance())
        connect(handler, &ZuMediaProjectHandler::projectSaved, this, &CovaBasePlugView::projectSaved);

    auto* logo = new QGuiOnOffButton(background, imagePath(kFullTabLogoImage), true, true);
    logo->move(kFullTabLogoPosition);
    connect(logo, SIGNAL(buttonPressed()), this, SLOT(logoButtonPressed()));
}

void CovaBasePlugView::buildStatusPanel(QWidget* background)
{
    auto* panel = new QWidget(background);
    panel->setStyleSheet(kStatusPanelStyle);
    panel->setFixedSize(kStatusPanelSize);
    panel->move(kStatusPanelPosition);

    m_progressBar = new QProgressBar(panel);
    QFont font = QApplication::font();
    // Given in pixels, so that the text keeps fitting the 12-pixel bar whatever the screen's dots
    // per inch.
    font.setPixelSize(kProgressFontPixels);
    m_progressBar->setFont(font);
    m_progressBar->setStyleSheet(kProgressStyle);
    m_progressBar->setFixedSize(kProgressSize);
    m_progressBar->move(kProgressPosition);
    m_progressBar->setRange(0, kProgressRange);

    // The client's and other users' texts land here: never rich text.
    m_statusText = new QLabel(panel);
    m_statusText->setTextFormat(Qt::PlainText);
    m_statusText->setFont(QApplication::font());
    m_statusText->setAlignment(Qt::AlignCenter);
    m_statusText->setFixedSize(kStatusTextSize);
    m_statusText->move(kStatusTextPosition);
    m_statusText->setStyleSheet(kStatusTextStyle);

    m_cancelButton = new QGuiOnOffButton(panel, imagePath(kCancelImage), true, true);
    // Placed against the panel's right edge: in the 484-pixel panel a button 30 wide would start
    // at x = 454.
    m_cancelButton->move(panel->width() - m_cancelButton->width(), 0);
    connect(m_cancelButton, SIGNAL(buttonPressed()), this, SLOT(cancelButtonPressed()));
}

void CovaBasePlugView::decorateAboutView(QWidget* aboutView)
{
    if (!aboutView)
        return;
    auto* version = new QLabel(kVersionText, aboutView);
    // Covers the view as it is sized now, which puts the centred text in its middle; a later
    // resize of the view does not move the label.
    version->setGeometry(aboutView->rect());
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPointSize(kAboutPointSize);
    version->setFont(font);
    version->setStyleSheet(kAboutStyle);
    version->setAlignment(Qt::AlignCenter);
}

bool CovaBasePlugView::handleProgressEvent(ZuProgressEvent* event)
{
    // The event is this method's to delete unless it is handed to the base at the end. A null
    // event ends here too, as deleting null does nothing.
    if (m_closing || !client() || !event) {
        delete event;
        return true;
    }
    const double fraction = progressFraction(event->position(), event->total());
    if (m_progressBar) {
        m_progressBar->setValue(int(fraction * kProgressRange));
        // reset() rewinds the bar to no progress at all, where a plain value of 0 would still
        // print "0%".
        if (fraction == 0.0)
            m_progressBar->reset();
    }
    // A report made before the line took its latest text is older than that
    // text, however late it comes (the event processing inside an earlier
    // report's handling lets a message overtake it): it moves the bar only.
    const quint64 sequence = event->sequence();
    // Sequence 0 is let through whatever the count. With m_textReportCount at 7, report 7 moves
    // only the bar, while report 8 also sets the text.
    if (sequence == 0 || sequence > m_textReportCount) {
        if (m_statusText)
            m_statusText->setText(event->text());
        // An empty text clears the label but leaves the stored status text alone. The base is
        // named here because this class's own setStatusText() would go through setDisplayText()
        // and raise m_textReportCount.
        if (!event->text().isEmpty())
            ZuGenericPlugView::setStatusText(event->text());
    }
    // The text is done: the base moves the value and paints.
    event->setText(QString());
    return ZuGenericPlugView::handleProgressEvent(event);
}

void CovaBasePlugView::setStatusText(const QString& text)
{
    // Goes through setDisplayText(), so that the label, the stored text and the report count
    // change together.
    setDisplayText(text);
}

void CovaBasePlugView::loginChanged()
{
    if (m_closing)
        return;
    ZuMediaProjectClient* mediaClient = client();
    // A missing client counts as logged out.
    const bool loggedIn = mediaClient && mediaClient->isLoggedIn();
    if (loggedIn) {
        // Comes before the container is shown below, so the pages are there when it appears. Once
        // they are made this call does nothing.
        buildPages();
    } else {
        // What the session showed ("finished successfully.") does not stand
        // on the log-in page.
        setDisplayText(QString());
        if (m_progressBar)
            m_progressBar->reset();
    }
    // Both are made by the collaboration layout only.
    if (m_tabContainer && m_loginView) {
        m_tabContainer->setVisible(loggedIn);
        m_loginView->setVisible(!loggedIn);
    }
    // Done for a log-in and a log-out alike, so each session starts on the projects tab. A strip
    // still pending sets this tab itself when it is made.
    if (m_tabStrip)
        m_tabStrip->setCurrentIndex(kProjectsTab);
}

void CovaBasePlugView::logoutClicked()
{
    ZuMediaProjectClient* mediaClient = client();
    // Saved as a switch saves it; on a Cancel or a failed Yes the user stays
    // logged in with the project and its edits.
    if (mediaClient && mediaClient->keepOpenProjectChanges(nullptr))
        mediaClient->logout();
}

void CovaBasePlugView::logoButtonPressed()
{
    showAboutView();
}

void CovaBasePlugView::newUserMessage(const QString& message, int messageType)
{
    // Type 0 opens a box, one at a time, and other types go to the status line. While the box is
    // open, a further type 0 message goes to the status line too, unless it repeats the text in
    // the box, in which case it is dropped.
    if (messageType != 0 || m_networkBoxOpen) {
        if (messageType == 0 && message == m_lastNetworkMessage)
            return;
        setDisplayText(message);
        return;
    }
    m_lastNetworkMessage = message;
    // Set before the box opens, because the box's loop can deliver further queued messages to this
    // method.
    m_networkBoxOpen = true;
    // The failure also stands on the status line, in place of an earlier
    // success, once the box is gone.
    setDisplayText(message.section(QLatin1Char('\n'), 0, 0));
    // The box runs its own loop, in which the window may go.
    const QPointer<CovaBasePlugView> self(this);
    showWarningMessage(this, tr("Network Message"), message, QMessageBox::Ok, QMessageBox::NoButton);
    if (!self)
        return;
    // With both members reset, the same message can open a box again the next time it comes.
    m_networkBoxOpen = false;
    m_lastNetworkMessage.clear();
}

void CovaBasePlugView::setDisplayText(const QString& text)
{
    // Counts all reports made so far as older than this text; handleProgressEvent() lets only
    // later ones replace it.
    m_textReportCount = delegator()->reportCount();
    // The stored status text stays what the line shows.
    ZuGenericPlugView::setStatusText(text);
    if (m_statusText)
        m_statusText->setText(text);
}

void CovaBasePlugView::projectSaved(ZuMediaProject* project)
{
    // The pointer is tested first, so a signal without a project leaves the status line as it was.
    if (project)
        setDisplayText(tr("Project %1 saved").arg(project->nodeName()));
}

void CovaBasePlugView::tabIndexChanged(int index)
{
    // Pages still to come show the strip's tab when they are made.
    if (m_pagesPending)
        return;
    const QList<QWidget*> shown = pages();
    // An index outside the list changes nothing; this also covers a signal from the strip while no
    // page exists yet.
    if (index < 0 || index >= shown.size())
        return;
    // All are hidden before one is shown, so two pages are never visible together.
    for (QWidget* page : shown)
        page->hide();
    shown.at(index)->show();
}

void CovaBasePlugView::cancelButtonPressed()
{
    // The order of the tests matters: a user who is not logged in is not taken through the saving,
    // and stopSync() runs only after keepOpenProjectChanges() has answered true.
    ZuMediaProjectClient* mediaClient = client();
    // The stop closes only a saved project: the edits go to its file first.
    if (mediaClient && mediaClient->isLoggedIn() && mediaClient->keepOpenProjectChanges(nullptr))
        mediaClient->stopSync();
}
