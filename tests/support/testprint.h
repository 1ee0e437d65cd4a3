#pragma once

#include <QString>
#include <ostream>

// Readable failures: QString values print as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
