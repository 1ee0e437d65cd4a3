#pragma once

#include <QObject>

class ZuNetfileTransfer;

// The client's file service: remote file operations and transfers through
// the current storage service.
class ZuNetFiles : public QObject
{
    Q_OBJECT

public:
    ZuNetFiles(QObject* client, ZuNetfileTransfer* storage);
    ~ZuNetFiles() override;

    // Uses the storage service from now on; false when it refuses.
    virtual bool setStorage(ZuNetfileTransfer* storage);
    virtual ZuNetfileTransfer* storage() const;

private:
    ZuNetfileTransfer* m_storage = nullptr;
};
