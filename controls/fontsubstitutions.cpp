/*
 * Registers one substitute face for each family the design names, through Qt's process-wide font
 * table.
 */
#include "controls/fontsubstitutions.h"

#include <QFont>
#include <QStringList>

namespace {

const QString kSubstitute = QStringLiteral("DejaVu Sans");

const QStringList& designFamilies()
{
    // Built at the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList families{
        QStringLiteral("Verdana"), QStringLiteral("Sansa Std Normal"), QStringLiteral("Segoe UI"),
        QStringLiteral("Arial"), QStringLiteral("PT sans")};
    return families;
}

} // namespace

void installFontSubstitutions()
{
    // Qt adds a substitute only once.
    for (const QString& family : designFamilies())
        QFont::insertSubstitution(family, kSubstitute);
}
