#include "cloud/zunetfiles.h"

ZuNetFiles::ZuNetFiles(QObject* client, ZuNetfileTransfer* storage)
    : QObject(client)
    , m_storage(storage)
{
}

ZuNetFiles::~ZuNetFiles() = default;

bool ZuNetFiles::setStorage(ZuNetfileTransfer* storage)
{
    if (!storage)
        return false;
    m_storage = storage;
    return true;
}

ZuNetfileTransfer* ZuNetFiles::storage() const
{
    return m_storage;
}
