#pragma once

#include "platform/ilumodriver.h"
#include "platform/zuclassid.h"
#include "platform/zuregistry.h"

#include <QString>

#include <cstdint>
#include <memory>

// One installed low-latency driver as the registry lists it.
struct LumoDriverEntry
{
    std::int32_t driverId = 0;
    ZuClassId classId;
    char libraryPath[512] = {};
    char displayName[128] = {};
    // While the entry is open.
    ILumoDriver* driverObject = nullptr;
    LumoDriverEntry* next = nullptr;
};

// The installed low-latency drivers, found in the registry under
// "software\lumo", and the one of them that is loaded. Driver objects are
// created through the class factory. Results are the kLumo... codes or a
// class-factory code passed through. GUI thread.
class ZuLumoDriverList
{
public:
    // Scans the registry; the list is empty when the key is missing.
    explicit ZuLumoDriverList(std::shared_ptr<const ZuRegistry> registry = ZuRegistry::system());
    // Releases every open driver object.
    ~ZuLumoDriverList();

    ZuLumoDriverList(const ZuLumoDriverList&) = delete;
    ZuLumoDriverList& operator=(const ZuLumoDriverList&) = delete;

    // The process-wide list the call layer falls back on; set by its owner.
    static ZuLumoDriverList* instance();
    static void setInstance(ZuLumoDriverList* list);

    // Fills the library paths of the entries whose key is named like the entry.
    void fillLibraryPaths();

    // Entries by id.
    int driverCount() const;
    // Names of size characters or more are cut to size - 4 and "...".
    std::int32_t driverNameAt(int id, char* buffer, int size) const;
    std::int32_t driverPathAt(int id, char* buffer, int size) const;
    // Up to maximum names of 32 bytes each; returns how many were written.
    int driverNamesInto(char** buffers, int maximum) const;

    // Driver objects of entries.
    std::int32_t openDriverAt(int id, ILumoDriver** object);
    std::int32_t closeDriverAt(int id);

    // The loaded driver: loads the named one, falling back to the previous
    // one when its object cannot be created; true when the named one loaded.
    bool loadDriver(const char* name);
    void removeCurrentDriver();
    int currentIndex() const;

private:
    LumoDriverEntry* entryAt(int id) const;
    void scan();
    void append(const ZuClassId& classId, const QByteArray& displayName);

    std::shared_ptr<const ZuRegistry> m_registry;
    LumoDriverEntry* m_first = nullptr;
    std::int32_t m_entryCount = 0;
    std::int32_t m_currentIndex = -1;
    bool m_classFactoryUsed = false;
};
