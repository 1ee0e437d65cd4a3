/*
 * Keeps an address text, a name and a port, with a mutex for the address text alone. After
 * construction m_address is reached only through setAddress() and address(), which hold the lock
 * for one string copy; copying and comparing therefore never hold two objects' locks at once. A
 * mutex cannot be copied, so the copy operations are written out and each object keeps its own.
 */
#include "cloud/zuhostaddress.h"

#include <QStringList>

namespace {

constexpr int kDottedParts = 4;
constexpr uint kPrivate172First = 16;
constexpr uint kPrivate172Last = 31;

} // namespace

ZuHostAddress::ZuHostAddress(int port)
    : m_port(port)
{
}

ZuHostAddress::ZuHostAddress(const ZuHostAddress& other)
    : m_address(other.address())
    , m_name(other.m_name)
    , m_port(other.m_port)
{
}

ZuHostAddress& ZuHostAddress::operator=(const ZuHostAddress& other)
{
    if (this != &other)
        assignFrom(other);
    return *this;
}

ZuHostAddress::~ZuHostAddress() = default;

void ZuHostAddress::setAddress(const QString& address)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_address = address;
}

// The by-value parameter is a plain ZuHostAddress even for a subclass argument, so overridden
// name() and port() are not consulted; assignFrom() does call them.
void ZuHostAddress::assign(ZuHostAddress other)
{
    setAddress(other.address());
    m_port = other.m_port;
    m_name = other.m_name;
}

void ZuHostAddress::assignFrom(const ZuHostAddress& other)
{
    setAddress(other.address());
    m_port = other.port();
    m_name = other.name();
}

void ZuHostAddress::setName(const QString& name)
{
    m_name = name;
}

QString ZuHostAddress::address() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_address;
}

QString ZuHostAddress::name() const
{
    return m_name;
}

void ZuHostAddress::setPort(int port)
{
    m_port = port;
}

int ZuHostAddress::port() const
{
    return m_port;
}

bool ZuHostAddress::equals(const ZuHostAddress& other) const
{
    return address() == other.address() && m_port == other.port();
}

bool ZuHostAddress::isNull() const
{
    return address().isEmpty();
}

void ZuHostAddress::clear()
{
    setAddress(QString());
    m_port = 0;
}

bool ZuHostAddress::isPrivate() const
{
    // Read under the lock all the same: the address may change meanwhile.
    const QString text = address();
    if (text.startsWith(QLatin1String("10.")) || text.startsWith(QLatin1String("192.168.")))
        return true;
    if (!text.startsWith(QLatin1String("172.")))
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != kDottedParts)
        return false;
    bool ok = false;
    const uint second = parts.at(1).toUInt(&ok);
    return ok && second >= kPrivate172First && second <= kPrivate172Last;
}

void ZuHostAddress::assignValue(ZuHostAddress other)
{
    assign(other);
}

bool ZuHostAddress::equalsValue(ZuHostAddress other) const
{
    return equals(other);
}
