/*
 * Records in the log that an instance is terminating and accepts the call, keeping no state of its
 * own.
 */
#include "simhost/simtermination.h"

namespace SimHost {

namespace {

const QString kTerminationInterface = QStringLiteral("IHostTermination");

} // namespace

SimTermination::SimTermination(SimLog* log)
    : SimObject(log, QStringLiteral("termination"))
{
    answer(Tarvik::IHostTermination::iid, static_cast<Tarvik::IHostTermination*>(this));
}

Tarvik::tresult SimTermination::reserved4()
{
    return reservedSlot(kTerminationInterface, 4);
}

Tarvik::tresult SimTermination::instanceTerminating(Tarvik::FUnknown* object)
{
    // The object is only tested for null: nothing is called on it and no reference is taken. A
    // null object is logged and still answered with kResultOk.
    logCall(kTerminationInterface, QStringLiteral("instanceTerminating"),
            object ? QStringLiteral("object") : QStringLiteral("null"));
    return Tarvik::kResultOk;
}

} // namespace SimHost
