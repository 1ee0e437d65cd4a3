/*
 * Keeps calls in order of arrival and turns them into text only when since() asks for those after
 * a mark.
 */
#include "simhost/simlog.h"

namespace SimHost {

QString SimLog::Entry::text() const
{
    QString line = QStringLiteral("%1 %2 %3.%4")
                       .arg(direction == Direction::ToHost ? QStringLiteral("host") : QStringLiteral("module"),
                            object, interfaceName, operation);
    // Without arguments there is no trailing space: "host locale IHostLocale.getLanguage" against
    // "host locale IHostLocale.getLanguage 3".
    if (!arguments.isEmpty())
        line += QLatin1Char(' ') + arguments;
    return line;
}

void SimLog::add(Direction direction, const QString& object, const QString& interfaceName,
                 const QString& operation, const QString& arguments)
{
    m_entries.append({direction, object, interfaceName, operation, arguments});
}

QStringList SimLog::since(int mark, const QString& filter) const
{
    QStringList texts;
    // A negative mark reads from the start; one past the end, as after clear(), gives an empty
    // list.
    for (int i = qMax(mark, 0); i < m_entries.size(); ++i) {
        const QString line = m_entries.at(i).text();
        if (filter.isEmpty() || line.contains(filter))
            texts.append(line);
    }
    return texts;
}

} // namespace SimHost
