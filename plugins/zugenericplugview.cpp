/*
 * Provides the main window on which a product view is built, with its title, menu look, size
 * rules, resource paths and about view. Creation and setup are separate: the constructor sets
 * fixed properties, initialiseView leads to setupView, and buildView creates the interface once.
 * Several methods are empty steps called at set moments, such as viewShown after the window's show
 * event. The window keeps its owner retained from construction to destruction and listens to the
 * stand-alone application if there is one.
 */
#include "plugins/zugenericplugview.h"

#include "audio/driver/zuaudiosys.h"
#include "controls/optionmenulook.h"
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"
#include "framework/zuapplicationbase.h"
#include "framework/zunodedocument.h"
#include "plugins/zugenericplugaboutview.h"

#include <QApplication>
#include <QShowEvent>

#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Orvanta");
const QString kObjectName = QStringLiteral("ZuGenericPlugView");
const QString kNodeElementTag = QStringLiteral("ZuGenericPlugNode");
const QString kMenuBackground = QStringLiteral("#f0f0f0");
const QString kMenuSelection = QStringLiteral("#204080");
const QString kMenuArrowImage = QStringLiteral("menuarrow.png");
const QString kAboutImage = QStringLiteral("aboutview.png");
const QString kStyleName = QStringLiteral("Style");
const QString kImageName = QStringLiteral("Image");
const QString kSkinName = QStringLiteral("Skin");
const QString kStyleFile = QStringLiteral("stylesheet.txt");
const QString kImageFolder = QStringLiteral(":/images");

} // namespace

ZuGenericPlugView::ZuGenericPlugView(ZuObject* owner)
    : QMainWindow(nullptr)
    , ZuApplication(owner)
    , m_owner(owner)
{
    // There may be no stand-alone application; the destructor makes the same check before it
    // removes the listener.
    if (ZuApplicationBase* application = ZuApplicationBase::standAloneApplication())
        application->addListener(this);
    // Paired with the release in the destructor, so the owner outlives the child widgets deleted
    // there.
    if (m_owner)
        m_owner->retain();
    setObjectName(kObjectName);
    setOptionMenuBackgroundColor(QColor(kMenuBackground));
    setOptionMenuSelectionColor(QColor(kMenuSelection));
    setOptionMenuArrowImage(imagePath(kMenuArrowImage));
    setWindowTitle(kTitle);
    setNodeElementTag(kNodeElementTag);
    setClassNameTags(true);
    setFixedSize(kInitialWidth, kInitialHeight);
}

ZuGenericPlugView::~ZuGenericPlugView()
{
    // Deleting one child may delete others, so never keep a list of them;
    // the last child goes first, leaving the window's layout until the end.
    while (!children().isEmpty())
        delete children().last();
    // The about view is a child of this window and went with the loop above; only the pointer is
    // left to clear.
    m_aboutView = nullptr;
    if (ZuApplicationBase* application = ZuApplicationBase::standAloneApplication())
        application->removeListener(this);
    if (ZuAudioSys* audio = ZuAudioSys::instance()) {
        audio->suspend();
        audio->resume();
    }
    if (m_owner) {
        m_owner->release();
        m_owner = nullptr;
    }
    ZuGuiPanel::releaseSkinCache();
}

void ZuGenericPlugView::activateView(bool activate)
{
    if (activate)
        QApplication::setActiveWindow(this);
}

void ZuGenericPlugView::initialiseView()
{
    setupView(true);
}

void ZuGenericPlugView::buildView()
{
    if (m_built)
        return;
    createUserInterface();
    // Set once createUserInterface has returned; from then on further calls do nothing.
    m_built = true;
}

void ZuGenericPlugView::createUserInterface() {}

void ZuGenericPlugView::viewShown(QShowEvent*) {}

void ZuGenericPlugView::setupView(bool) {}

void ZuGenericPlugView::audioDriverStarted() {}

void ZuGenericPlugView::showAboutView()
{
    // One about view at a time: while one is open, another request changes nothing.
    if (m_aboutView)
        return;
    m_aboutView = new ZuGenericPlugAboutView(imagePath(kAboutImage), this);
    m_aboutView->setAutoFillBackground(false);
    // Signal and slot are matched by their text at run time, so renaming either compiles but
    // breaks the connection.
    connect(m_aboutView, SIGNAL(closeRequest()), this, SLOT(aboutCloseRequest()));
    const double ratio = m_aboutView->devicePixelRatioF();
    // Half the image size is taken off the window's centre. At ratio 1, a 400 by 300 image in an
    // 800 by 600 window lands at 200, 150.
    const int halfWidth = int(std::lround(m_aboutView->width() / 2.0 / ratio));
    const int halfHeight = int(std::lround(m_aboutView->height() / 2.0 / ratio));
    m_aboutView->move(geometry().width() / 2 - halfWidth, geometry().height() / 2 - halfHeight);
    m_aboutView->raise();
    // Called before show, so whatever is added appears together with the image.
    decorateAboutView(m_aboutView);
    m_aboutView->show();
}

void ZuGenericPlugView::decorateAboutView(QWidget*) {}

void ZuGenericPlugView::aboutViewClosing() {}

void ZuGenericPlugView::aboutCloseRequest()
{
    if (!m_aboutView)
        return;
    // Runs while the about view is still visible and m_aboutView still points to it.
    aboutViewClosing();
    m_aboutView->hide();
    // The request comes from the about view's own mouse handler, so deleting it directly would
    // destroy the object while that handler is still running. Clearing the pointer at once lets
    // showAboutView make a new one before the old is gone.
    m_aboutView->deleteLater();
    m_aboutView = nullptr;
}

void ZuGenericPlugView::setResizable(bool resizable, int minimumWidth, int minimumHeight)
{
    m_resizable = resizable;
    if (!resizable) {
        // For a fixed window the minimum values are its exact size.
        setFixedSize(minimumWidth, minimumHeight);
        return;
    }
    // setFixedSize, also used by the constructor, limits the maximum as well; without lifting it
    // the window could not grow.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(minimumWidth, minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ZuGenericPlugView::deleteChildWidgets()
{
    // The search starts afresh each time because a deleted widget takes its descendants with it,
    // which would leave stale pointers in a list made beforehand.
    while (QWidget* child = findChild<QWidget*>())
        delete child;
}

QString ZuGenericPlugView::pathFor(const QString& name, const QString& text)
{
    // The base class's answer has precedence; the names below are defaults for when it has none.
    const QString path = ZuApplication::pathFor(name, text);
    if (!path.isEmpty())
        return path;
    if (name == kStyleName)
        return imagePath(kStyleFile);
    if (name == kImageName)
        return kImageFolder;
    // Skin numbers count from 0 and file names from 1, so skin 0 is read from skin1.xml.
    if (name == kSkinName)
        return imagePath(QStringLiteral("skin%1.xml").arg(skinNumber() + 1));
    return QString();
}

QWidget* ZuGenericPlugView::widget()
{
    return this;
}

void ZuGenericPlugView::setParentWidget(QWidget* parent)
{
    // Qt hides a widget that moves to a new parent, so the view has to be shown again afterwards.
    setParent(parent);
}

void ZuGenericPlugView::updateView() {}

void ZuGenericPlugView::resizeView(int width, int height)
{
    // With equal minimum and maximum, resize alone would have no effect, so a fixed window has
    // both limits moved to the new size.
    if (m_resizable)
        resize(width, height);
    else
        setFixedSize(width, height);
}

void ZuGenericPlugView::moveView(int x, int y)
{
    move(x, y);
}

bool ZuGenericPlugView::isViewActive()
{
    return isActiveWindow();
}

QWidget* ZuGenericPlugView::viewWidget()
{
    return this;
}

void ZuGenericPlugView::applicationSettingChanged() {}

void ZuGenericPlugView::appStateChanged(Qt::ApplicationState) {}

void ZuGenericPlugView::showEvent(QShowEvent* event)
{
    // The window handles the event first, so viewShown runs after Qt's own part.
    QMainWindow::showEvent(event);
    viewShown(event);
}
