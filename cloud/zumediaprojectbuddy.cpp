/*
 * Holds one user's record, mostly in public members; setMeta() also marks an empty profile as
 * checked, and a later non-empty text does not clear that mark.
 */
#include "cloud/zumediaprojectbuddy.h"

ZuMediaProjectBuddy::ZuMediaProjectBuddy(const QString& name, quint64 id, bool online, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_id(id)
    , m_online(online)
{
}

QString ZuMediaProjectBuddy::name() const
{
    return m_name;
}

QString ZuMediaProjectBuddy::meta() const
{
    return m_meta;
}

void ZuMediaProjectBuddy::setMeta(const QString& meta)
{
    m_meta = meta;
    if (meta.isEmpty())
        m_metaChecked = true;
}
