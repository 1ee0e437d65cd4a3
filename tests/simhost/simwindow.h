#pragma once

#include "framework/sdkbase/ihostwindow.h"
#include "simhost/simobject.h"

namespace Tarvik {
class IPlugController;
class IPlugView;
}

namespace SimHost {

// A host window opened from a template: prepare asks the view source for the
// template's view, showing attaches that view to the parent window the
// service's parent maker gives.
class SimWindow : public SimObject, public Tarvik::IHostWindow
{
public:
    // The view source is held while the window is open.
    SimWindow(SimLog* log, const QString& name, const QString& viewName, int width, int height,
              Tarvik::IPlugController* viewSource);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult prepare() override;
    Tarvik::tresult reserved5() override { return reserved(5); }
    Tarvik::tresult show(std::int32_t visible) override;
    Tarvik::tresult reserved7() override { return reserved(7); }
    Tarvik::tresult reserved8() override { return reserved(8); }
    Tarvik::tresult reserved9() override { return reserved(9); }
    Tarvik::tresult reserved10() override { return reserved(10); }
    Tarvik::tresult reserved11() override { return reserved(11); }
    Tarvik::tresult reserved12() override { return reserved(12); }
    Tarvik::tresult setCloseNotification(Tarvik::ICloseWindowNotification* notification) override;
    Tarvik::tresult forward(std::int32_t request) override;

    // The native parent the view is attached to when shown; null keeps it
    // unattached.
    void setParentWindow(void* parent) { m_parent = parent; }
    // The user closes it: the view is removed and released, the close
    // notification told, the view source let go.
    void close();

    QString viewName() const { return m_viewName; }
    Tarvik::IPlugView* view() const { return m_view; }
    bool isShown() const { return m_shown; }
    // The view was attached to the parent window when shown.
    bool isAttached() const { return m_attached; }
    bool isClosed() const { return m_closed; }

private:
    ~SimWindow() override;

    Tarvik::tresult reserved(int slot);

    QString m_viewName;
    int m_width;
    int m_height;
    Tarvik::IPlugController* m_viewSource;
    Tarvik::IPlugView* m_view = nullptr;
    Tarvik::ICloseWindowNotification* m_closeNotification = nullptr;
    void* m_parent = nullptr;
    bool m_attached = false;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace SimHost
