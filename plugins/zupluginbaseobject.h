#pragma once

class ZuObject;

// Holds one owner object with one reference for as long as it lives.
class ZuPluginBaseObject
{
public:
    // Retains the owner (may be null).
    explicit ZuPluginBaseObject(ZuObject* owner);
    // Releases the owner.
    virtual ~ZuPluginBaseObject();

    ZuPluginBaseObject(const ZuPluginBaseObject&) = delete;
    ZuPluginBaseObject& operator=(const ZuPluginBaseObject&) = delete;

    // The held owner, or null.
    ZuObject* heldOwner() const { return m_heldOwner; }

protected:
    // Holds a new owner: the old one is released, the new one retained.
    void holdOwner(ZuObject* owner);

private:
    ZuObject* m_heldOwner = nullptr;
};
