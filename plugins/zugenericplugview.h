#pragma once

#include "framework/izuapplicationlistener.h"
#include "framework/zuapplication.h"
#include "plugins/zukeyview.h"
#include "plugins/zupluginuserinterface.h"

#include <QMainWindow>

class ZuGenericPlugAboutView;

// Base of every main window, stand-alone and inside a host: a main window
// that is also the application object, starts at 1024 x 730, resolves the
// resource locations and shows a small about view.
class ZuGenericPlugView : public QMainWindow,
                          public ZuApplication,
                          public ZuKeyView,
                          public ZuPluginUserInterface,
                          public IZuApplicationListener
{
    Q_OBJECT

public:
    static constexpr int kInitialWidth = 1024;
    static constexpr int kInitialHeight = 730;

    // Keeps a reference to the owner (may be null).
    explicit ZuGenericPlugView(ZuObject* owner);
    // Deletes every child, then releases the owner.
    ~ZuGenericPlugView() override;

    // Set-up of the view.
    // true makes the window the active window; false does nothing.
    virtual void activateView(bool activate);
    virtual void initialiseView();
    // Builds the user interface once.
    virtual void buildView();
    virtual void createUserInterface();
    virtual void viewShown(QShowEvent* event);
    virtual void setupView(bool initial);
    // The stand-alone audio driver opened after the window was shown; a view
    // that feeds the driver's outputs connects to them now. Empty here.
    virtual void audioDriverStarted();

    // The about view.
    virtual void showAboutView();
    virtual void decorateAboutView(QWidget* aboutView);
    virtual void aboutViewClosing();
    ZuGenericPlugAboutView* aboutView() const { return m_aboutView; }

    // Fixed to the minimum size, or any size from the minimum up.
    void setResizable(bool resizable, int minimumWidth, int minimumHeight);
    bool isResizable() const { return m_resizable; }
    bool isBuilt() const { return m_built; }
    // Deletes the widgets below the window until none is left.
    void deleteChildWidgets();

    // ZuApplication: also "Style", "Image" and "Skin".
    QString pathFor(const QString& name, const QString& text = QString()) override;

    // ZuPluginUserInterface: the window itself; deleting it deletes the
    // window.
    QWidget* widget() override;
    void setParentWidget(QWidget* parent) override;
    void updateView() override;
    // A fixed size unless resizable.
    void resizeView(int width, int height) override;
    void moveView(int x, int y) override;
    bool isViewActive() override;
    QWidget* viewWidget() override;

    // IZuApplicationListener
    void applicationSettingChanged() override;

public slots:
    void aboutCloseRequest();
    // The application became active or inactive; nothing follows it yet.
    virtual void appStateChanged(Qt::ApplicationState state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ZuObject* m_owner = nullptr;
    ZuGenericPlugAboutView* m_aboutView = nullptr;
    bool m_built = false;
    bool m_resizable = false;
};
