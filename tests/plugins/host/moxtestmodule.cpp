/*
 * Opens a module with dlopen, looks its entry points up by name, and can run a call in a forked
 * child so that a crash or hang there does not take the test process down.
 */
#include "moxtestmodule.h"

#include "plugins/host/moxmoduleentry.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvanta::test {

namespace {
// Generous: a loaded machine or a sanitizer build may be slow.
constexpr int kChildWaitMs = 30000;
constexpr int kPollMs = 5;
} // namespace

MoxTestModule::MoxTestModule(const QString& name)
{
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols out of later lookups by other modules.
    m_handle = ::dlopen(path(name).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error = QString::fromLocal8Bit(::dlerror());
}

MoxTestModule::~MoxTestModule()
{
    if (m_handle)
        ::dlclose(m_handle);
}

QString MoxTestModule::path(const QString& name)
{
    return QStringLiteral(ORVANTA_MOX_DIR "/%1.mox3").arg(name);
}

void* MoxTestModule::symbol(const char* name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

bool MoxTestModule::initDll() const
{
    auto initDll = reinterpret_cast<Tarvik::Mox::InitDllFunction>(symbol(Tarvik::Mox::kInitDllName));
    return !initDll || initDll();
}

Tarvik::IPlugFactory* MoxTestModule::factory() const
{
    auto getFactory =
        reinterpret_cast<Tarvik::Mox::GetPluginFactoryFunction>(symbol(Tarvik::Mox::kGetPluginFactoryName));
    return getFactory ? getFactory() : nullptr;
}

ChildEnd runInChild(const std::function<void()>& body, const std::function<bool()>& entered)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // _exit skips the exit handlers and static destructors the child inherited from the test
        // process.
        body();
        ::_exit(0);
    }
    int status = 0;
    if (entered) {
        QElapsedTimer timer;
        timer.start();
        while (!entered() && ::waitpid(child, &status, WNOHANG) == 0 && timer.elapsed() < kChildWaitMs)
            QThread::msleep(kPollMs);
        // Zero means still running, also when the 30000 ms ran out before entered() held. If the
        // loop already collected the child, this gives -1 and status keeps what the loop stored.
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return ChildEnd::Hung;
        }
    } else {
        ::waitpid(child, &status, 0);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Returned : ChildEnd::Died;
}

} // namespace orvanta::test
