#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the thread that made this
// object, through its event loop: the handler only writes the signal number
// into a pipe, which a socket notifier reads. While the object lives it owns
// those signals; its destruction puts the previous handlers back, so a second
// signal during shut-down ends the process as usual. One at a time.
class ZuTerminationSignals : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(int signal)>;

    explicit ZuTerminationSignals(Handler handler, QObject* parent = nullptr);
    ~ZuTerminationSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made
    // or another object already holds them).
    bool isActive() const;

private:
    void readSignals();

    Handler m_handler;
    QSocketNotifier* m_notifier = nullptr;
    bool m_active = false;
};
