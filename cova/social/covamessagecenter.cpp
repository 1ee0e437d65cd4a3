#include "cova/social/covamessagecenter.h"

CovaMessageCenter::CovaMessageCenter(ZuObject* owner, ZuMediaProjectClient* client)
    : ZuNode(QStringLiteral("CovaMessageCenter"), nullptr, owner)
    , ZuValueContainer(this)
    , m_client(client)
{
    addValue(QStringLiteral("MessageCenterProject"), kProjectValueId, 0.0, true, false);
}

// Nothing follows the value.
void CovaMessageCenter::valueChanged(QGuiValue*)
{
}
