#pragma once

#include "cloud/zuhostaddress.h"

#include <QObject>
#include <QString>

// One user of the cloud service as this user sees them.
class ZuMediaProjectBuddy : public QObject
{
    Q_OBJECT

public:
    // The user's quota; remaining values the service left out read as the
    // largest number, so they never block.
    struct Quota
    {
        quint64 storage = 0;
        quint64 seconds = 0;
        quint64 upstream = 0;
        quint64 downstream = 0;
        quint64 remainStorage = 0;
        quint64 remainSeconds = 0;
        quint64 remainUpstream = 0;
        quint64 remainDownstream = 0;
        bool loaded = false;
        bool secondsGiven = false;
    };

    ZuMediaProjectBuddy(const QString& name, quint64 id, bool online, QObject* parent = nullptr);

    QString name() const;
    QString meta() const;
    // Stores the profile text; an empty one is not asked for again.
    void setMeta(const QString& meta);

    Quota m_quota;
    QString m_name;
    QString m_meta;
    ZuHostAddress m_address;
    qint64 m_date = 0;
    int m_love12 = 0;
    int m_love21 = 0;
    quint64 m_id = 0;
    bool m_initiator = false;
    bool m_online = false;
    bool m_metaChecked = false;
};
