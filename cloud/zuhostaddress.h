#pragma once

#include <QString>
#include <mutex>

// A network address as the cloud service hands it out (dotted IPv4 text),
// a host name and a port. Only the address text is guarded: it may be set
// and read from different threads.
class ZuHostAddress
{
public:
    explicit ZuHostAddress(int port = 0);
    ZuHostAddress(const ZuHostAddress& other);
    ZuHostAddress& operator=(const ZuHostAddress& other);
    virtual ~ZuHostAddress();

    virtual void setAddress(const QString& address);
    // Copies address, port and name.
    virtual void assign(ZuHostAddress other);
    // The same through the other's operations.
    virtual void assignFrom(const ZuHostAddress& other);
    virtual void setName(const QString& name);
    virtual QString address() const;
    virtual QString name() const;
    virtual void setPort(int port);
    virtual int port() const;
    // Equal addresses and ports; names take no part.
    virtual bool equals(const ZuHostAddress& other) const;
    virtual bool isNull() const;
    // Empties the address and zeroes the port; the name stays.
    virtual void clear();
    // Within 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16, written dotted.
    virtual bool isPrivate() const;
    virtual void assignValue(ZuHostAddress other);
    virtual bool equalsValue(ZuHostAddress other) const;

private:
    QString m_address;
    QString m_name;
    mutable std::mutex m_lock;
    int m_port = 0;
};
