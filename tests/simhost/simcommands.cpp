/*
 * Logs the commands a module executes and passes category and name to the one function given at
 * construction, whose result goes back to the caller. Registered action handlers are listed and
 * counted but not called.
 */
#include "simhost/simcommands.h"

namespace SimHost {

namespace {

const QString kCommandsInterface = QStringLiteral("IHostCommands");

} // namespace

SimCommands::SimCommands(SimLog* log, Handler handler)
    : SimObject(log, QStringLiteral("commands")), m_handler(std::move(handler))
{
    answer(Tarvik::IHostCommands::iid, static_cast<Tarvik::IHostCommands*>(this));
}

Tarvik::tresult SimCommands::reserved(int slot)
{
    return reservedSlot(kCommandsInterface, slot);
}

Tarvik::tresult SimCommands::addActionHandler(Tarvik::IActionHandler* handler)
{
    logCall(kCommandsInterface, QStringLiteral("addActionHandler"));
    if (!handler)
        return Tarvik::kInvalidArgument;
    // Duplicates are kept: a handler added twice counts as two, and a single removeActionHandler
    // takes out both entries.
    m_handlers.append(handler);
    return Tarvik::kResultOk;
}

Tarvik::tresult SimCommands::removeActionHandler(Tarvik::IActionHandler* handler)
{
    logCall(kCommandsInterface, QStringLiteral("removeActionHandler"));
    return m_handlers.removeAll(handler) > 0 ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

Tarvik::tresult SimCommands::executeCommand(const char* category, const char* name)
{
    const QString c = QString::fromUtf8(category ? category : "");
    const QString n = QString::fromUtf8(name ? name : "");
    logCall(kCommandsInterface, QStringLiteral("executeCommand"), c + QLatin1Char(' ') + n);
    // Calling an empty std::function would throw, so without a handler the command is answered
    // with false.
    return m_handler ? m_handler(c, n) : Tarvik::kResultFalse;
}

} // namespace SimHost
