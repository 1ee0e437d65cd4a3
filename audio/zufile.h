#pragma once

#include "framework/zuobject.h"

#include <QFile>
#include <QString>

// The framework's file: a QFile that is also a named, reference-counted
// framework object.
class ZuFile : public QFile, public ZuObject
{
    Q_OBJECT

public:
    ZuFile(const QString& fileName, ZuObject* owner);

    // The file's path made absolute.
    virtual QString absoluteFilePath() const;
};
