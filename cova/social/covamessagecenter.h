#pragma once

#include "framework/zunode.h"
#include "framework/zuvaluecontainer.h"

class QGuiValue;
class ZuMediaProjectClient;

// The hub through which the collaboration views learn of the client's
// messages. The process object makes it once the client exists.
class CovaMessageCenter : public ZuNode, public ZuValueContainer
{
    Q_OBJECT

public:
    static constexpr int kProjectValueId = 5000;

    // The owner is the process object; the client is not owned.
    CovaMessageCenter(ZuObject* owner, ZuMediaProjectClient* client);

    ZuMediaProjectClient* client() const { return m_client; }

public slots:
    void valueChanged(QGuiValue* value);

private:
    ZuMediaProjectClient* m_client = nullptr;
};
