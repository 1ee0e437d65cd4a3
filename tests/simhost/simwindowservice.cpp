/*
 * Keeps window templates parsed from XML and opens windows from them. Calls through the interface
 * are logged and then share store and open with the host's own openView, which therefore leaves no
 * log entry and is not subject to refusing. Each opened window stays in m_windows, held by the
 * service, until close or the destructor releases it.
 */
#include "simhost/simwindowservice.h"

#include "simhost/simwindow.h"

#include <QXmlStreamReader>

namespace SimHost {

namespace {

const QString kServiceInterface = QStringLiteral("IHostWindowService");

// "0,0,w,h": the width and height, or 0 and 0.
QPair<int, int> sizeOf(const QStringRef& text)
{
    const QStringList parts = text.toString().split(QLatin1Char(','));
    // "0,0,1024,730" gives 1024 and 730, while "1024,730" has two parts and gives 0 and 0; a part
    // that is no number counts as 0.
    if (parts.size() != 4)
        return {0, 0};
    return {parts.at(2).toInt(), parts.at(3).toInt()};
}

} // namespace

SimWindowService::SimWindowService(SimLog* log)
    : SimObject(log, QStringLiteral("windows"))
{
    answer(Tarvik::IHostWindowService::iid, static_cast<Tarvik::IHostWindowService*>(this));
}

SimWindowService::~SimWindowService()
{
    for (SimWindow* window : qAsConst(m_windows))
        window->release();
}

Tarvik::tresult SimWindowService::reserved(int slot)
{
    return reservedSlot(kServiceInterface, slot);
}

Tarvik::tresult SimWindowService::registerTemplate(const char* text)
{
    const QString xml = QString::fromUtf8(text ? text : "");
    logCall(kServiceInterface, QStringLiteral("registerTemplate"), xml);
    // Checked after logging, so a refused text still shows in the log.
    if (m_refusing)
        return Tarvik::kResultFalse;
    return store(xml);
}

Tarvik::tresult SimWindowService::store(const QString& xml)
{
    QXmlStreamReader reader(xml);
    QString name;
    Template entry;
    entry.text = xml;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("template")) {
            name = reader.attributes().value(QLatin1String("name")).toString();
            // Continues without skipping, so the next read steps into the template's children;
            // other elements are skipped whole.
            continue;
        }
        // Once a view has given a name, later views are ignored, their sizes included.
        if (reader.name() == QLatin1String("view") && entry.viewName.isEmpty()) {
            entry.viewName = reader.attributes().value(QLatin1String("name")).toString();
            const QPair<int, int> size = sizeOf(reader.attributes().value(QLatin1String("size")));
            entry.width = size.first;
            entry.height = size.second;
        }
        reader.skipCurrentElement();
    }
    // Checked before the maps are touched, so bad text leaves an earlier template of that name in
    // place.
    if (reader.hasError() || name.isEmpty())
        return Tarvik::kInvalidArgument;
    // Registering a name again replaces its template but keeps its place in the order.
    if (!m_templates.contains(name))
        m_order.append(name);
    m_templates.insert(name, entry);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimWindowService::openWindow(const char* name, Tarvik::IPlugController* viewSource,
                                             Tarvik::IHostWindow** window)
{
    const QString windowName = QString::fromUtf8(name ? name : "");
    logCall(kServiceInterface, QStringLiteral("openWindow"), windowName);
    return open(windowName, viewSource, window);
}

Tarvik::tresult SimWindowService::open(const QString& windowName, Tarvik::IPlugController* viewSource,
                                       Tarvik::IHostWindow** window)
{
    if (!window)
        return Tarvik::kInvalidArgument;
    *window = nullptr;
    if (!m_templates.contains(windowName))
        return Tarvik::kResultFalse;
    const Template entry = m_templates.value(windowName);
    auto* opened = new SimWindow(log(), windowName, entry.viewName, entry.width, entry.height, viewSource);
    // The parent must be set before show, which attaches the view only when there is one.
    if (m_parentMaker)
        opened->setParentWindow(m_parentMaker(opened, entry.width, entry.height));
    m_windows.append(opened);
    *window = opened;
    return Tarvik::kResultOk;
}

SimWindow* SimWindowService::openView(const QString& viewName, Tarvik::IPlugController* viewSource, int width,
                                      int height)
{
    const QString windowName = viewName + QStringLiteral("Window");
    if (!m_templates.contains(windowName)) {
        // The first arg call fills both names in one pass; the next two fill %3 and then %4, so
        // 1024 and 730 give size="0,0,1024,730" for template and view alike.
        const QString xml = QStringLiteral("<template name=\"%1\" size=\"0,0,%3,%4\" title=\"%2\" "
                                           "style=\"panelstyle|sizable\"><view name=\"%2\" size=\"0,0,%3,%4\" "
                                           "attach=\"all\" /></template>")
                                .arg(windowName, viewName)
                                .arg(width)
                                .arg(height);
        if (store(xml) != Tarvik::kResultOk)
            return nullptr;
    }
    Tarvik::IHostWindow* window = nullptr;
    if (open(windowName, viewSource, &window) != Tarvik::kResultOk || !window)
        return nullptr;
    auto* opened = static_cast<SimWindow*>(window);
    // The view must exist before show can attach it. Neither result is checked, so a window
    // without a view is still returned and callers ask isAttached.
    opened->prepare();
    opened->show(1);
    return opened;
}

void SimWindowService::close(SimWindow* window)
{
    // The pointer is only compared here, so a window the service no longer holds is ignored
    // without being touched.
    if (!m_windows.contains(window))
        return;
    window->close();
    m_windows.removeAll(window);
    // Comes last because it may destroy the window.
    window->release();
}

} // namespace SimHost
