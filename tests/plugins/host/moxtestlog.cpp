/*
 * Gives each log object its own numbered file, publishes the path in an environment variable and
 * reads the file afresh on each query, so a mark is simply a count of lines.
 */
#include "moxtestlog.h"

#include "plugins/mox/moxlog.h"
#include "support/testenv.h"

#include <QFile>

#include <atomic>

namespace orvanta::test {

namespace {
std::atomic<int> s_logNumber{0};
}

MoxTestLog::MoxTestLog()
    : m_path(testHome() + QStringLiteral("/mox-%1.log").arg(++s_logNumber))
{
    QFile file(m_path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    qputenv(kMoxLogVariable, m_path.toLocal8Bit());
}

MoxTestLog::~MoxTestLog()
{
    qunsetenv(kMoxLogVariable);
}

QStringList MoxTestLog::lines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList MoxTestLog::since(int mark) const
{
    return lines().mid(mark);
}

bool MoxTestLog::contains(const QString& call, int mark) const
{
    for (const QString& line : since(mark)) {
        // The added space stops a match on part of a name: "view.set" does not find "view.setRect
        // 0 0 500 350".
        if (line == call || line.startsWith(call + QLatin1Char(' ')))
            return true;
    }
    return false;
}

} // namespace orvanta::test
