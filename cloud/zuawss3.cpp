#include "cloud/zuawss3.h"

const char ZuAwsS3::kServiceName[] = "AWS";

ZuAwsS3::ZuAwsS3(QObject* owner)
    : QObject(owner)
    , ZuNetfileTransfer(owner, QLatin1String(kServiceName))
{
    setServerManaged(true);
}

ZuAwsS3::~ZuAwsS3() = default;
