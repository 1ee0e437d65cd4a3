/*
 * Puts the resource prefix in front: "a.png" becomes ":/images/a.png".
 */
#include "framework/imagepath.h"

namespace {
const QString kImagePrefix = QStringLiteral(":/images/");
}

QString imagePath(const QString& fileName)
{
    return kImagePrefix + fileName;
}
