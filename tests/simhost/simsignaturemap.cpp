/*
 * Answers time-signature look-ups with one fixed signature and logs each request. The position is
 * logged but does not affect the answer: a map made with 6 and 8 gives 6/8 at position 0 and at
 * 100.
 */
#include "simhost/simsignaturemap.h"

namespace SimHost {

namespace {

const QString kSignatureInterface = QStringLiteral("IHostSignatureMap");

} // namespace

SimSignatureMap::SimSignatureMap(SimLog* log, int numerator, int denominator)
    : SimObject(log, QStringLiteral("signature")), m_numerator(numerator), m_denominator(denominator)
{
    // Registered under FUnknown's id, not under one of the interface's own.
    answer(Tarvik::FUnknown::iid, static_cast<Tarvik::IHostSignatureMap*>(this));
}

Tarvik::tresult SimSignatureMap::reserved(int slot)
{
    return reservedSlot(kSignatureInterface, slot);
}

Tarvik::tresult SimSignatureMap::signatureAt(double position, Tarvik::HostSignatureRecord* record)
{
    logCall(kSignatureInterface, QStringLiteral("signatureAt"), QString::number(position));
    if (!record)
        return Tarvik::kInvalidArgument;
    // The null check comes first, so a null record gives kInvalidArgument even on a failing map; a
    // failed look-up leaves the record untouched.
    if (m_failing)
        return Tarvik::kResultFalse;
    record->numerator = std::int16_t(m_numerator);
    record->denominator = std::int16_t(m_denominator);
    return Tarvik::kResultOk;
}

} // namespace SimHost
