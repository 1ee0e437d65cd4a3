#pragma once

#include "framework/zuprogresshandler.h"

#include <QString>
#include <QStringList>
#include <mutex>

namespace orvanta::test {

// The status texts a client passes to its progress handler, from any thread.
class StatusTexts : public ZuProgressHandler
{
public:
    bool progress(double, const QString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.append(text);
        return false;
    }
    bool handleProgressEvent(ZuProgressEvent*) override { return false; }
    QStringList texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
};

} // namespace orvanta::test
