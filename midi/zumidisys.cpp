#include "midi/zumidisys.h"

ZuMidiSys::ZuMidiSys(const QString& applicationName, ZuObject* owner)
    : ZuSingleton(QStringLiteral("ZuMidiSys"), owner)
    , m_applicationName(applicationName)
{
}
