#pragma once

#include <QString>

// Resource path of a skin file or image in the resource bundle.
QString imagePath(const QString& fileName);
