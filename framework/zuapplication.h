#pragma once

#include "framework/zuobject.h"
#include "framework/zuprogresshandler.h"

#include <QString>

class QGuiValue;
class ZuGarbageCollector;

// Application object of a main window: turns the progress reports of long
// operations into a progress value and a status text, keeps the last user
// message, resolves named locations and owns a garbage collector. The most
// recently made one is the process-wide current application object.
class ZuApplication : public ZuProgressHandler, public ZuObject
{
public:
    explicit ZuApplication(ZuObject* owner = nullptr);
    ~ZuApplication() override;

    // The current application object, or null.
    static ZuApplication* current();

    // Progress: sets the value and status text from one report (GUI thread).
    bool handleProgressEvent(ZuProgressEvent* event) override;
    virtual double progressValue() const;
    // The value the progress is shown through (0..1); owned.
    QGuiValue* progressValueObject() const { return m_progressValue; }

    // Texts shown to the user.
    virtual void setStatusText(const QString& text);
    QString statusText() const { return m_statusText; }
    void setMessageText(const QString& text);
    QString messageText() const { return m_messageText; }

    // A named location ("Program Files"); empty for a name it does not know.
    virtual QString pathFor(const QString& name, const QString& text = QString());
    // The "Program Files" folder: the registry's, else the install prefix.
    static QString programFilesPath();

    virtual ZuGarbageCollector* garbageCollector() const;
    virtual ZuObject* userObject() const;
    virtual ZuObject* userView() const;

    // Number of the skin the main window shows.
    int skinNumber() const { return m_skinNumber; }
    void setSkinNumber(int number) { m_skinNumber = number; }

private:
    QString m_statusText;
    QString m_messageText;
    QGuiValue* m_progressValue = nullptr;
    ZuGarbageCollector* m_garbageCollector = nullptr;
    ZuObject* m_userObject = nullptr;
    ZuObject* m_userView = nullptr;
    int m_skinNumber = 0;
};
