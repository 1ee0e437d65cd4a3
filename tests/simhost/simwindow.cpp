/*
 * Simulates a host window around a plug-in view and logs the calls made on it. The order matters:
 * prepare creates the view from the view source, show attaches it once a parent is set, and close
 * undoes both before it lets the source go. The window owns a reference to the view and one to the
 * source, and nulls each pointer when it gives the reference up.
 */
#include "simhost/simwindow.h"

#include "framework/sdkbase/iplugview.h"
#include "host/hostapi/iclosewindownotification.h"
#include "host/hostapi/iplugcontroller.h"
#include "simhost/simlog.h"

namespace SimHost {

namespace {

const QString kWindowInterface = QStringLiteral("IHostWindow");
constexpr char kParentType[] = "HWND";

} // namespace

SimWindow::SimWindow(SimLog* log, const QString& name, const QString& viewName, int width, int height,
                     Tarvik::IPlugController* viewSource)
    : SimObject(log, name), m_viewName(viewName), m_width(width), m_height(height), m_viewSource(viewSource)
{
    answer(Tarvik::FUnknown::iid, static_cast<Tarvik::IHostWindow*>(this));
    if (m_viewSource)
        m_viewSource->addRef();
}

SimWindow::~SimWindow()
{
    // Covers a window destroyed without close; after close both pointers are null and nothing is
    // released twice.
    if (m_view)
        m_view->release();
    if (m_viewSource)
        m_viewSource->release();
}

Tarvik::tresult SimWindow::reserved(int slot)
{
    return reservedSlot(kWindowInterface, slot);
}

Tarvik::tresult SimWindow::prepare()
{
    logCall(kWindowInterface, QStringLiteral("prepare"));
    // A second prepare keeps the existing view, and a window without a source succeeds with no
    // view.
    if (m_view || !m_viewSource)
        return Tarvik::kResultOk;
    void* builder = nullptr;
    if (m_viewSource->queryInterface(Tarvik::IViewBuilder::iid, &builder) != Tarvik::kResultOk || !builder)
        return Tarvik::kResultFalse;
    Tarvik::ViewRect rect;
    rect.right = m_width;
    rect.bottom = m_height;
    const QByteArray name = m_viewName.toUtf8();
    const Tarvik::tresult made = static_cast<Tarvik::IViewBuilder*>(builder)->createView(name.constData(), &rect, &m_view);
    static_cast<Tarvik::IViewBuilder*>(builder)->release();
    // Clears whatever a failed call may have written, so a non-null m_view is one this window must
    // release.
    if (made != Tarvik::kResultOk)
        m_view = nullptr;
    return made;
}

Tarvik::tresult SimWindow::show(std::int32_t visible)
{
    logCall(kWindowInterface, QStringLiteral("show"), QString::number(visible));
    m_shown = visible != 0;
    // Hiding leaves the view attached, so show(1), show(0), show(1) attaches once; a failed attach
    // is tried again at the next show.
    if (m_shown && m_view && m_parent && !m_attached)
        m_attached = m_view->attached(m_parent, kParentType) == Tarvik::kResultOk;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimWindow::setCloseNotification(Tarvik::ICloseWindowNotification* notification)
{
    logCall(kWindowInterface, QStringLiteral("setCloseNotification"));
    m_closeNotification = notification;
    return Tarvik::kResultOk;
}

Tarvik::tresult SimWindow::forward(std::int32_t request)
{
    logCall(kWindowInterface, QStringLiteral("forward"), QString::number(request));
    return Tarvik::kResultOk;
}

void SimWindow::close()
{
    // Set before anything is called out to, m_closed makes a repeated or nested close return here,
    // so the notification is told once.
    if (m_closed)
        return;
    m_closed = true;
    m_shown = false;
    if (m_view) {
        if (m_attached)
            m_view->removed();
        m_attached = false;
        m_view->release();
        m_view = nullptr;
    }
    // The listener runs after the view is gone but while the view source is still held.
    if (m_closeNotification) {
        if (log())
            log()->add(SimLog::Direction::ToModule, objectName(), QStringLiteral("ICloseWindowNotification"),
                       QStringLiteral("windowClosed"));
        m_closeNotification->windowClosed(this);
    }
    if (m_viewSource)
        m_viewSource->release();
    m_viewSource = nullptr;
}

} // namespace SimHost
