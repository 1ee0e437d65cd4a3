/*
 * Declares a reference-counted locale object holding one language text, "en" until setLanguage
 * replaces it, which getLanguage copies out.
 */
#pragma once

#include "host/hostapi/ihostlocale.h"
#include "simhost/simobject.h"

#include <QByteArray>

namespace SimHost {

// The host's language.
class SimLocale : public SimObject, public Tarvik::IHostLocale
{
public:
    explicit SimLocale(SimLog* log);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult reserved4() override;
    Tarvik::tresult reserved5() override;
    Tarvik::tresult getLanguage(char* buffer, std::int32_t capacity) override;

    void setLanguage(const QByteArray& language) { m_language = language; }

private:
    // Private, so code outside the class can neither delete a locale nor put one on the stack.
    ~SimLocale() override = default;

    QByteArray m_language = QByteArrayLiteral("en");
};

} // namespace SimHost
