/*
 * Turns the text of the request table into entries indexed by code and a map from tag to code.
 * parse() fills local containers line by line and assigns the members at the very end, so a failed
 * parse leaves the previous table in place. load() reads the file and puts its path before the
 * message. The lookups return pointers into m_entries, which the next successful parse makes
 * stale.
 */
#include "cloudrequesttable.h"

#include "cloudrequestcodes.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr char kCommentMark = '#';
constexpr int kMaxPlaceholder = 99;

const QRegularExpression& lineForm()
{
    // Captures the code, the tag and the rest of the line; without a template the third capture is
    // empty.
    static const QRegularExpression form(QStringLiteral("^(\\d+)\\s+([a-z][a-z0-9]*)(?:\\s+(\\S.*))?$"));
    return form;
}

// A payload template is a flat list of elements, each holding one
// placeholder, numbered in order from %1.
bool payloadFields(const QString& payloadTemplate, QStringList* fields)
{
    // \G ties each match to the given offset, so nothing can stand between elements, and \1
    // demands a closing name equal to the opening one.
    static const QRegularExpression field(QStringLiteral("\\G<([a-z][a-z0-9]*)>%(\\d+)</\\1>"));
    fields->clear();
    int position = 0;
    // An empty template skips the loop and passes with no fields.
    while (position < payloadTemplate.size()) {
        const QRegularExpressionMatch m = field.match(payloadTemplate, position);
        if (!m.hasMatch() || m.capturedStart() != position)
            return false;
        // The first element must hold %1, the second %2 and so on; a list that starts with %2
        // fails because 2 is not 0 + 1.
        if (m.captured(2).toInt() != fields->size() + 1)
            return false;
        fields->append(m.captured(1));
        position = m.capturedEnd();
    }
    return true;
}

const QString& envelopeTemplate()
{
    static const QString text = QStringLiteral("<xml><version>1</version><session>%1</session><%2>%3</%2></xml>");
    return text;
}

} // namespace

bool CloudRequestTable::parse(const QByteArray& text, QString* error)
{
    QVector<Entry> entries(kRequestCount);
    QHash<QString, int> codeByTag;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return of a file with CRLF line ends.
        const QString line = QString::fromUtf8(lines.at(i)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(kCommentMark)))
            continue;
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        const QRegularExpressionMatch m = lineForm().match(line);
        if (!m.hasMatch())
            return fail(QStringLiteral("not \"code tag [template]\""));
        bool ok = false;
        const int code = m.captured(1).toInt(&ok);
        if (!ok || code < 0 || code >= kRequestCount)
            return fail(QStringLiteral("code out of range"));
        // An entry starts with code -1, which marks its slot as still unfilled.
        if (entries.at(code).code >= 0)
            return fail(QStringLiteral("code %1 given twice").arg(code));
        Entry entry;
        entry.code = code;
        entry.tag = m.captured(2);
        entry.payloadTemplate = m.captured(3);
        // The tag becomes an element beside "session" or "sessionid" in the frames, where an equal
        // name would be ambiguous.
        if (isFrameName(entry.tag))
            return fail(QStringLiteral("tag \"%1\" names a frame element").arg(entry.tag));
        if (codeByTag.contains(entry.tag))
            return fail(QStringLiteral("tag \"%1\" given twice").arg(entry.tag));
        // The envelope uses %2 twice and nests its elements, so payloadFields() would reject it;
        // it is compared as a whole and its fields stay empty.
        if (code == CloudRequestCodes::kMultipartEnvelope) {
            if (entry.payloadTemplate != envelopeTemplate())
                return fail(QStringLiteral("the envelope template differs from the protocol's"));
        } else if (!payloadFields(entry.payloadTemplate, &entry.fields)) {
            return fail(QStringLiteral("template is not a list of <name>%n</name> elements in order"));
        }
        codeByTag.insert(entry.tag, code);
        entries[code] = entry;
    }
    // Duplicates and codes out of range were refused above, so a gap is the one fault left to
    // find.
    for (int code = 0; code < kRequestCount; ++code) {
        if (entries.at(code).code < 0) {
            *error = QStringLiteral("code %1 missing").arg(code);
            return false;
        }
    }
    m_entries = entries;
    m_codeByTag = codeByTag;
    return true;
}

bool CloudRequestTable::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (!parse(file.readAll(), error)) {
        *error = QStringLiteral("%1: %2").arg(path, *error);
        return false;
    }
    return true;
}

const CloudRequestTable::Entry* CloudRequestTable::byCode(int code) const
{
    // Before the first successful parse m_entries is empty, and this check makes each code
    // unknown.
    if (code < 0 || code >= m_entries.size())
        return nullptr;
    return &m_entries.at(code);
}

const CloudRequestTable::Entry* CloudRequestTable::byTag(const QString& tag) const
{
    const auto it = m_codeByTag.constFind(tag);
    return it == m_codeByTag.constEnd() ? nullptr : &m_entries.at(it.value());
}

const QVector<CloudRequestTable::Entry>& CloudRequestTable::entries() const
{
    return m_entries;
}

int CloudRequestTable::placeholderCount(const QString& payloadTemplate)
{
    // Takes at most two digits, so "%123" counts as %12; a placeholder used twice counts once, and
    // %0 is skipped below.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d\\d?)"));
    QSet<int> numbers;
    auto it = placeholder.globalMatch(payloadTemplate);
    while (it.hasNext()) {
        const int n = it.next().captured(1).toInt();
        if (n >= 1 && n <= kMaxPlaceholder)
            numbers.insert(n);
    }
    return numbers.size();
}

bool CloudRequestTable::isFrameName(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("xml"),       QStringLiteral("version"), QStringLiteral("session"),
        QStringLiteral("cova"),      QStringLiteral("sessionid"), QStringLiteral("success"),
        QStringLiteral("error"),
    };
    return names.contains(name);
}
