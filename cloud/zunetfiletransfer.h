#pragma once

#include <QPointer>
#include <QString>

class QObject;

// What the client and the file service know of a storage transferer.
class ZuNetfileTransfer
{
public:
    ZuNetfileTransfer(QObject* owner, const QString& serviceName);
    virtual ~ZuNetfileTransfer();

    // The vendor name the service reports at log-in ("AWS").
    virtual QString serviceName() const;
    // Whether the service keeps the index of stored files.
    virtual bool isServerManaged() const;
    virtual void setServerManaged(bool managed);

protected:
    QPointer<QObject> m_owner;

private:
    QString m_serviceName;
    bool m_serverManaged = false;
};
