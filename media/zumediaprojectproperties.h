#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ZuMediaProject;

// Listing record of one cloud or local project.
class ZuMediaProjectProperties : public QObject
{
    Q_OBJECT

public:
    ZuMediaProjectProperties(qint64 id, const QString& ownerName, const QString& meta, qint64 ownerId,
                             const QString& name, const QString& filePath);

    // Takes id, owner id and name from the project; nothing for null.
    void readProject(ZuMediaProject* project);
    // Stores a differing list; the ids count as known in every case.
    void setMemberIds(const QList<quint64>& ids);
    void setSize(qint64 size) { m_size = size; }
    void setFilePath(const QString& path) { m_filePath = path; }
    void setMeta(const QString& meta) { m_meta = meta; }

    QString name() const { return m_name; }
    QString ownerName() const { return m_ownerName; }
    QString filePath() const { return m_filePath; }
    QString meta() const { return m_meta; }
    QList<quint64> memberIds() const { return m_memberIds; }
    qint64 id() const { return m_id; }
    qint64 ownerId() const { return m_ownerId; }
    qint64 size() const { return m_size; }
    bool membersKnown() const { return m_membersKnown; }

private:
    QString m_name;
    QString m_ownerName;
    QString m_filePath;
    QString m_meta;
    QList<quint64> m_memberIds;
    qint64 m_id = 0;
    qint64 m_ownerId = 0;
    qint64 m_size = 0;
    bool m_membersKnown = false;
};
