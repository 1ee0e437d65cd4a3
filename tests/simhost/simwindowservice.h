#pragma once

#include "host/hostapi/ihostwindowservice.h"
#include "simhost/simobject.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace SimHost {

class SimWindow;

// The host's window service: templates are kept as text under their window
// name; a window opens from a registered template with its first view
// named as the template says.
class SimWindowService : public SimObject, public Tarvik::IHostWindowService
{
public:
    // Gives the native parent window for a window being opened, or null.
    using ParentMaker = std::function<void*(SimWindow* window, int width, int height)>;

    explicit SimWindowService(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult reserved4() override { return reserved(4); }
    Tarvik::tresult reserved5() override { return reserved(5); }
    Tarvik::tresult reserved6() override { return reserved(6); }
    // Malformed text: kInvalidArgument; refused: kResultFalse.
    Tarvik::tresult registerTemplate(const char* text) override;
    Tarvik::tresult reserved8() override { return reserved(8); }
    Tarvik::tresult openWindow(const char* name, Tarvik::IPlugController* viewSource,
                               Tarvik::IHostWindow** window) override;

    // The user opens a view in a window of the host's own: a template of the
    // view's name is registered unless one is, the window opens with the view
    // source, is prepared and shown. Null when it does not open. Not logged:
    // the host's own doing.
    SimWindow* openView(const QString& viewName, Tarvik::IPlugController* viewSource, int width, int height);

    // The next registrations fail.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    void setParentMaker(ParentMaker maker) { m_parentMaker = std::move(maker); }

    // Template texts by window name, in registration order of the names.
    QStringList templateNames() const { return m_order; }
    QString templateText(const QString& name) const { return m_templates.value(name).text; }
    // Open windows (held by the service until closed).
    QVector<SimWindow*> windows() const { return m_windows; }
    // The user closes the window; the service lets it go.
    void close(SimWindow* window);

private:
    ~SimWindowService() override;

    struct Template
    {
        QString text;
        QString viewName;
        int width = 0;
        int height = 0;
    };

    Tarvik::tresult reserved(int slot);
    Tarvik::tresult store(const QString& xml);
    Tarvik::tresult open(const QString& windowName, Tarvik::IPlugController* viewSource, Tarvik::IHostWindow** window);

    QMap<QString, Template> m_templates;
    QStringList m_order;
    QVector<SimWindow*> m_windows;
    ParentMaker m_parentMaker;
    bool m_refusing = false;
};

} // namespace SimHost
