#pragma once

#include "plugins/zugenericplugview.h"

class QLabel;
class QTabWidget;

// The collaboration main window's frame, common to the stand-alone and the
// in-host view: a tab area over a status line.
class CovaBasePlugView : public ZuGenericPlugView
{
    Q_OBJECT

public:
    explicit CovaBasePlugView(ZuObject* owner);

    QTabWidget* tabs() const { return m_tabs; }

    // ZuGenericPlugView
    void createUserInterface() override;
    void decorateAboutView(QWidget* aboutView) override;

private:
    QTabWidget* m_tabs = nullptr;
};
