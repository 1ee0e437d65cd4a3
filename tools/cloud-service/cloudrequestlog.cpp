#include "cloudrequestlog.h"

#include <QRegularExpression>

namespace {

constexpr int kMaxLoggedChars = 200;
// The oldest entries go first once a long-running service has this many.
constexpr int kMaxEntries = 10000;
constexpr char kRedacted[] = "[redacted]";

} // namespace

QString CloudRequestLog::Entry::toText() const
{
    QString line = QStringLiteral("%1 %2 session=%3").arg(listener, request, session);
    if (!fields.isEmpty())
        line += QLatin1Char(' ') + fields.join(QLatin1Char(' '));
    if (contentBytes)
        line += QStringLiteral(" content=%1").arg(contentBytes);
    return line + QStringLiteral(" -> %1 %2").arg(httpStatus).arg(outcome);
}

QString CloudRequestLog::redactField(const QString& name, const QString& value)
{
    // Digests go by name and, wherever else one turns up, by form.
    static const QRegularExpression digest(QStringLiteral("[0-9A-Fa-f]{32}"));
    if (name == QLatin1String("password"))
        return QLatin1String(kRedacted);
    QString text = value;
    text.replace(digest, QLatin1String(kRedacted));
    if (text.size() > kMaxLoggedChars)
        text = text.left(kMaxLoggedChars) + QStringLiteral("...");
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return text;
}

void CloudRequestLog::add(const Entry& entry)
{
    std::function<void(const QString&)> echo;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() >= kMaxEntries)
            m_entries.remove(0, m_entries.size() - kMaxEntries + 1);
        m_entries.append(entry);
        echo = m_echo;
    }
    if (echo)
        echo(entry.toText());
}

QVector<CloudRequestLog::Entry> CloudRequestLog::entries() const
{
    // A list of its own: a shared one would let the next append move the
    // entries the caller still reads.
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<Entry> copy;
    copy.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        copy.append(entry);
    return copy;
}

QString CloudRequestLog::text() const
{
    QStringList lines;
    for (const Entry& entry : entries())
        lines.append(entry.toText());
    return lines.join(QLatin1Char('\n'));
}

void CloudRequestLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void CloudRequestLog::setEcho(std::function<void(const QString&)> echo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echo = std::move(echo);
}
