/*
 * Builds a linked list of the installed drivers from the registry and loads one of them by name.
 * The scan keeps a driver key only when its class id leads to an existing in-process server, and
 * numbers the entries from 0 in the order found. Loading closes the current entry, creates the new
 * object through the class factory and hands it to the call layer. Each entry owns its object, and
 * the call layer's pointer is cleared before that object is released.
 */
#include "audio/driver/zulumodriverlist.h"

#include "audio/driver/zulumocalls.h"
#include "platform/zuclassfactory.h"
#include "platform/zuregistrykey.h"

#include <algorithm>
#include <cstring>

namespace {

const char kDriversKey[] = "software\\lumo";
const char kClassesKey[] = "clsid";
const char kServerKey[] = "InprocServer32";
const char kClassIdValue[] = "clsid";
const char kDescriptionValue[] = "description";

// Registry read limits, terminating zero included.
constexpr int kSubKeyNameSize = 128;
// Counted in UTF-8 bytes. A longer text is rejected, not cut: 255 bytes pass, 256 count as no
// class id.
constexpr int kClassIdTextSize = 256;
constexpr int kServerPathSize = 512;
// Compared with QString::size(), so it counts UTF-16 units, unlike the byte limits above.
constexpr int kWideServerPathChars = 260;
constexpr int kClassIdWideChars = 100;
// Also the size used to match names in loadDriver, so a display name of more than 31 bytes is
// known there by its shortened form.
constexpr int kListedNameSize = 32;
constexpr char kEllipsis[] = "...";

ZuLumoDriverList* g_instance = nullptr;

// UTF-8 bytes of a text, cut to at most maxBytes without splitting a character.
QByteArray cutUtf8(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // The text is longer than maxBytes, so the byte at end exists. Bytes of the form 10xxxxxx
    // continue a character, so end moves back to a character's first byte. With 6E C3 A9 and a
    // limit of 2, byte 2 is A9, end becomes 1 and only 6E is kept.
    int end = maxBytes;
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

// Zeroing the whole field first supplies the terminator, since at most size - 1 bytes are copied.
void copyInto(char* out, const QByteArray& bytes, int size)
{
    std::memset(out, 0, size_t(size));
    std::memcpy(out, bytes.constData(), size_t(std::min(int(bytes.size()), size - 1)));
}

// The in-process server of a class id text, when one is registered and it
// exists; comparison of the class key names ignores case.
QString serverPath(const ZuRegistryKey& classesRoot, const QString& classIdText, int maxBytes)
{
    const ZuRegistryKey classes = classesRoot.open(QLatin1String(kClassesKey));
    if (!classes.isOpen() || classIdText.isEmpty())
        return QString();
    const QString wanted = classIdText.toLower();
    QString name;
    for (int i = 0; classes.subKeyAt(i, &name); ++i) {
        if (name.toLower() != wanted)
            continue;
        const ZuRegistryKey server = classes.open(name).open(QLatin1String(kServerKey));
        QString path;
        // The first matching class key decides: if its server is absent or its path too long, the
        // result is empty and no further key is tried.
        if (!server.isOpen() || !server.queryValue(QString(), &path) || path.toUtf8().size() >= maxBytes)
            return QString();
        return ZuClassFactory::serverExists(path) ? path : QString();
    }
    return QString();
}

} // namespace

ZuLumoDriverList::ZuLumoDriverList(std::shared_ptr<const ZuRegistry> registry) : m_registry(std::move(registry))
{
    scan();
}

ZuLumoDriverList::~ZuLumoDriverList()
{
    if (!m_first)
        return;
    ILumoDriver* current = currentLumoDriver();
    while (m_first) {
        LumoDriverEntry* e = m_first;
        m_first = e->next;
        if (e->driverObject) {
            // Cleared before the release, so the call layer cannot hand out an object that is
            // gone.
            if (e->driverObject == current)
                setCurrentLumoDriver(nullptr);
            e->driverObject->release();
        }
        delete e;
    }
    if (g_instance == this)
        g_instance = nullptr;
    // Comes after the loop because the released objects were created through the class factory.
    // The flag pairs this with the one initialise in scan().
    if (m_classFactoryUsed)
        ZuClassFactory::uninitialise();
}

ZuLumoDriverList* ZuLumoDriverList::instance()
{
    return g_instance;
}

void ZuLumoDriverList::setInstance(ZuLumoDriverList* list)
{
    g_instance = list;
}

void ZuLumoDriverList::scan()
{
    const ZuRegistryKey drivers =
        ZuRegistryKey::root(m_registry, QStringLiteral("HKEY_LOCAL_MACHINE")).open(QLatin1String(kDriversKey));
    if (!drivers.isOpen())
        return;
    const ZuRegistryKey classesRoot = ZuRegistryKey::root(m_registry, QStringLiteral("HKEY_CLASSES_ROOT"));
    QString name;
    for (int i = 0; drivers.subKeyAt(i, &name); ++i) {
        // A name too long to read is passed over, so later drivers still list.
        if (name.toUtf8().size() >= kSubKeyNameSize)
            continue;
        const ZuRegistryKey key = drivers.open(name);
        QString classIdText;
        // A missing or overlong class id becomes empty, for which serverPath finds nothing, so the
        // driver is skipped below.
        if (!key.queryValue(QLatin1String(kClassIdValue), &classIdText)
            || classIdText.toUtf8().size() >= kClassIdTextSize)
            classIdText.clear();
        if (serverPath(classesRoot, classIdText, kServerPathSize).isEmpty())
            continue;
        ZuClassId classId;
        ZuClassId::fromString(classIdText.left(kClassIdWideChars), &classId);
        QString description;
        const QString shown = key.queryValue(QLatin1String(kDescriptionValue), &description) ? description : name;
        append(classId, cutUtf8(shown, int(sizeof(LumoDriverEntry::displayName)) - 1));
    }
    // With no drivers listed the class factory is not started, and the destructor has nothing to
    // undo.
    if (m_entryCount > 0) {
        ZuClassFactory::initialise();
        m_classFactoryUsed = true;
    }
}

void ZuLumoDriverList::append(const ZuClassId& classId, const QByteArray& displayName)
{
    auto* entry = new LumoDriverEntry;
    // Taking the count before it grows gives ids 0, 1, 2 without gaps, which lets callers loop up
    // to the count.
    entry->driverId = m_entryCount;
    entry->classId = classId;
    copyInto(entry->displayName, displayName, int(sizeof(entry->displayName)));
    // Walking the address of the link, not the entry, makes the first append and later ones the
    // same case.
    LumoDriverEntry** tail = &m_first;
    while (*tail)
        tail = &(*tail)->next;
    *tail = entry;
    ++m_entryCount;
}

void ZuLumoDriverList::fillLibraryPaths()
{
    const ZuRegistryKey drivers =
        ZuRegistryKey::root(m_registry, QStringLiteral("HKEY_LOCAL_MACHINE")).open(QLatin1String(kDriversKey));
    if (!drivers.isOpen())
        return;
    const ZuRegistryKey classesRoot = ZuRegistryKey::root(m_registry, QStringLiteral("HKEY_CLASSES_ROOT"));
    // An entry whose lookup fails at some step keeps the libraryPath it had.
    for (LumoDriverEntry* e = m_first; e; e = e->next) {
        const ZuRegistryKey key = drivers.open(QString::fromUtf8(e->displayName));
        QString classIdText;
        if (!key.isOpen() || !key.queryValue(QLatin1String(kClassIdValue), &classIdText)
            || classIdText.toUtf8().size() >= kClassIdTextSize)
            continue;
        const QString path = serverPath(classesRoot, classIdText, kServerPathSize);
        if (path.isEmpty() || path.size() >= kWideServerPathChars)
            continue;
        copyInto(e->libraryPath, cutUtf8(path, int(sizeof(e->libraryPath)) - 1), int(sizeof(e->libraryPath)));
    }
}

int ZuLumoDriverList::driverCount() const
{
    return m_entryCount;
}

std::int32_t ZuLumoDriverList::driverNameAt(int id, char* buffer, int size) const
{
    if (!buffer || size < 1)
        return kLumoInvalidArgument;
    const LumoDriverEntry* e = entryAt(id);
    if (!e)
        return kLumoDriverNotFound;
    const int length = int(std::strlen(e->displayName));
    if (length < size) {
        std::memcpy(buffer, e->displayName, size_t(length) + 1);
        return kLumoOk;
    }
    // The dots are taken from the space left beside the terminator. For "Studio Driver" and size
    // 8, four bytes remain, giving "Stud...". With size 3 no head fits and the dots themselves are
    // cut to "..".
    const int ellipsis = int(sizeof(kEllipsis)) - 1;
    const QByteArray head = cutUtf8(QString::fromUtf8(e->displayName), std::max(0, size - 1 - ellipsis));
    const QByteArray cut = (head + kEllipsis).left(size - 1);
    std::memcpy(buffer, cut.constData(), size_t(cut.size()));
    buffer[cut.size()] = 0;
    return kLumoOk;
}

std::int32_t ZuLumoDriverList::driverPathAt(int id, char* buffer, int size) const
{
    if (!buffer || size < 1)
        return kLumoInvalidArgument;
    const LumoDriverEntry* e = entryAt(id);
    if (!e)
        return kLumoDriverNotFound;
    const int length = int(std::strlen(e->libraryPath));
    if (length < size) {
        std::memcpy(buffer, e->libraryPath, size_t(length) + 1);
        return kLumoOk;
    }
    // Unlike a name, a path is not shortened, as a cut path would no longer lead to the file. The
    // caller gets an empty text and an error.
    buffer[0] = 0;
    return kLumoInvalidArgument;
}

int ZuLumoDriverList::driverNamesInto(char** buffers, int maximum) const
{
    if (!buffers)
        return 0;
    // Every non-null buffer must hold kListedNameSize bytes. Null ones are skipped but still
    // counted in the result, and a negative maximum gives 0.
    const int n = std::max(0, std::min(m_entryCount, maximum));
    for (int id = 0; id < n; ++id) {
        if (buffers[id])
            driverNameAt(id, buffers[id], kListedNameSize);
    }
    return n;
}

std::int32_t ZuLumoDriverList::openDriverAt(int id, ILumoDriver** object)
{
    if (!object)
        return kLumoInvalidArgument;
    LumoDriverEntry* e = entryAt(id);
    if (!e)
        return kLumoDriverNotFound;
    // The caller's pointer is left untouched here, whereas a failed creation below sets it to
    // null.
    if (e->driverObject)
        return kLumoAlreadyOpen;
    void* created = nullptr;
    const std::int32_t result = ZuClassFactory::createInstance(e->classId, e->classId, &created, m_registry);
    if (result != ZuClassFactory::kOk) {
        *object = nullptr;
        return result;
    }
    // The cast from void* adjusts nothing, so the factory must deliver exactly an ILumoDriver
    // pointer. The entry keeps ownership; the caller only borrows the object.
    e->driverObject = static_cast<ILumoDriver*>(created);
    *object = e->driverObject;
    return kLumoOk;
}

// An unknown id or an entry without an object is also answered with kLumoOk, so closing twice does
// nothing more.
std::int32_t ZuLumoDriverList::closeDriverAt(int id)
{
    LumoDriverEntry* e = entryAt(id);
    if (e && e->driverObject) {
        // The call layer must not keep calling a released object.
        if (currentLumoDriver() == e->driverObject)
            setCurrentLumoDriver(nullptr);
        e->driverObject->release();
        e->driverObject = nullptr;
    }
    return kLumoOk;
}

// Names are compared in their listed form, and the first match wins. An unknown name returns false
// and leaves the current driver loaded.
bool ZuLumoDriverList::loadDriver(const char* name)
{
    if (!name)
        return false;
    char listed[kListedNameSize];
    for (int id = 0; id < m_entryCount; ++id) {
        if (driverNameAt(id, listed, kListedNameSize) != kLumoOk || std::strcmp(listed, name) != 0)
            continue;
        // Copied now because the index is about to be reset and the fallback below needs the name.
        QByteArray previous;
        if (m_currentIndex >= 0 && driverNameAt(m_currentIndex, listed, kListedNameSize) == kLumoOk)
            previous = listed;
        // Closing comes first even when the same driver is asked for again; otherwise openDriverAt
        // would answer kLumoAlreadyOpen.
        if (m_currentIndex != -1)
            closeDriverAt(m_currentIndex);
        m_currentIndex = -1;
        ILumoDriver* driver = nullptr;
        if (openDriverAt(id, &driver) == kLumoOk) {
            setCurrentLumoDriver(driver);
            m_currentIndex = id;
            return true;
        }
        setCurrentLumoDriver(nullptr);
        // If A was loaded and B fails to open, A is loaded again, yet the result stays false
        // because B was not. The nested call starts with index -1 and so has no previous name,
        // which ends the recursion after one level.
        if (!previous.isEmpty() && previous != name)
            loadDriver(previous.constData());
        return false;
    }
    return false;
}

void ZuLumoDriverList::removeCurrentDriver()
{
    if (m_currentIndex != -1)
        closeDriverAt(m_currentIndex);
    m_currentIndex = -1;
}

int ZuLumoDriverList::currentIndex() const
{
    return m_currentIndex;
}

// Returns null for an id not in the list, -1 included; callers test for that.
LumoDriverEntry* ZuLumoDriverList::entryAt(int id) const
{
    for (LumoDriverEntry* e = m_first; e; e = e->next) {
        if (e->driverId == id)
            return e;
    }
    return nullptr;
}
