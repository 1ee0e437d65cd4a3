/*
 * Names the node and registers its one value, "Mixer", under kMixerValueId; the change slot does
 * nothing.
 */
#include "cova/shell/covaworkspace.h"

CovaWorkspace::CovaWorkspace(ZuObject* owner)
    : ZuNode(QStringLiteral("CovaWorkspace"), nullptr, owner)
    , ZuValueContainer(this)
{
    setName(QStringLiteral("CovaMyWorkspace"));
    addValue(QStringLiteral("Mixer"), kMixerValueId, 0.0, true, false);
}

void CovaWorkspace::valueChanged(QGuiValue*)
{
}
