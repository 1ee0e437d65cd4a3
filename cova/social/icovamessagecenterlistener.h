#pragma once

class ZuNetMessage;

// A view that follows the messages the message centre hands out. The
// message stays the cloud client's: read it, never delete it.
class ICovaMessageCenterListener
{
public:
    virtual void messageReceived(ZuNetMessage* message) = 0;

protected:
    ~ICovaMessageCenterListener() = default;
};
