/*
 * Joins a QFile to a framework object; a relative name resolves against the current directory.
 */
#include "audio/zufile.h"

#include <QFileInfo>

ZuFile::ZuFile(const QString& fileName, ZuObject* owner)
    : QFile(fileName)
    , ZuObject(QStringLiteral("ZuFile"), owner)
{
}

QString ZuFile::absoluteFilePath() const
{
    return QFileInfo(fileName()).absoluteFilePath();
}
