#pragma once

#include "cloud/zunetfiletransfer.h"

#include <QObject>

// The storage service "AWS": files go through storage addresses that the
// cloud service hands out.
class ZuAwsS3 : public QObject, public ZuNetfileTransfer
{
    Q_OBJECT

public:
    static const char kServiceName[];

    explicit ZuAwsS3(QObject* owner);
    ~ZuAwsS3() override;
};
