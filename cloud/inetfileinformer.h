#pragma once

#include <QString>

// Told once per finished whole-file transfer; an empty message means success.
class INetFileInformer
{
public:
    virtual void fileTransferred(const QString& remote, const QString& local, bool isUpload,
                                 const QString& message) = 0;

protected:
    ~INetFileInformer() = default;
};
