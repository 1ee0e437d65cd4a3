#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace SimHost {

// One entry per call across the boundary between the module and the
// simulated host, in both directions.
class SimLog
{
public:
    enum class Direction { ToHost, ToModule };

    struct Entry
    {
        Direction direction;
        QString object;
        QString interfaceName;
        QString operation;
        QString arguments;

        // "host <object> <interface>.<operation> <arguments>" (or "module ...").
        QString text() const;
    };

    void add(Direction direction, const QString& object, const QString& interfaceName,
             const QString& operation, const QString& arguments = QString());

    // A mark for since(): the number of entries so far.
    int mark() const { return m_entries.size(); }
    // The texts of the entries after the mark that contain the filter.
    QStringList since(int mark, const QString& filter = QString()) const;

    const QVector<Entry>& entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QVector<Entry> m_entries;
};

} // namespace SimHost
