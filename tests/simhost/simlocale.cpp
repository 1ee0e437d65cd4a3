/*
 * Answers a module's question for the host language and logs the call; the constructor registers
 * the interface, and the two reserved slots only pass their number on.
 */
#include "simhost/simlocale.h"

#include <cstring>

namespace SimHost {

namespace {

const QString kLocaleInterface = QStringLiteral("IHostLocale");

} // namespace

SimLocale::SimLocale(SimLog* log)
    : SimObject(log, QStringLiteral("locale"))
{
    answer(Tarvik::IHostLocale::iid, static_cast<Tarvik::IHostLocale*>(this));
}

Tarvik::tresult SimLocale::reserved4()
{
    return reservedSlot(kLocaleInterface, 4);
}

Tarvik::tresult SimLocale::reserved5()
{
    return reservedSlot(kLocaleInterface, 5);
}

Tarvik::tresult SimLocale::getLanguage(char* buffer, std::int32_t capacity)
{
    logCall(kLocaleInterface, QStringLiteral("getLanguage"), QString::number(capacity));
    // The terminator needs a byte too: "en" has size 2, so capacity 2 is refused and 3 is enough.
    if (!buffer || capacity <= m_language.size())
        return Tarvik::kInvalidArgument;
    std::memcpy(buffer, m_language.constData(), size_t(m_language.size()) + 1);
    return Tarvik::kResultOk;
}

} // namespace SimHost
