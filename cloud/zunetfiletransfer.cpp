#include "cloud/zunetfiletransfer.h"

#include <QObject>

ZuNetfileTransfer::ZuNetfileTransfer(QObject* owner, const QString& serviceName)
    : m_owner(owner)
    , m_serviceName(serviceName)
{
}

ZuNetfileTransfer::~ZuNetfileTransfer() = default;

QString ZuNetfileTransfer::serviceName() const
{
    return m_serviceName;
}

bool ZuNetfileTransfer::isServerManaged() const
{
    return m_serverManaged;
}

void ZuNetfileTransfer::setServerManaged(bool managed)
{
    m_serverManaged = managed;
}
