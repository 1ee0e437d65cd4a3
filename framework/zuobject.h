#pragma once

#include "framework/zulistener.h"

#include <QString>

// Named, reference-counted framework object with a link to its owner object.
// The count is plain: an object's retain and release belong to one thread.
class ZuObject : public ZuListener
{
public:
    // A new object holds one reference, its creator's.
    ZuObject(const QString& name, ZuObject* owner);
    explicit ZuObject(ZuObject* owner = nullptr);
    ~ZuObject() override;

    ZuObject(const ZuObject&) = delete;
    ZuObject& operator=(const ZuObject&) = delete;

    // Stores the owner object (not owned; may be null or the object itself).
    virtual void setOwnerObject(ZuObject* owner);

    // Adds a reference; returns the new count.
    virtual int retain();
    // Drops a reference; deletes the object at zero and returns null then,
    // otherwise returns the object itself.
    virtual ZuObject* release();
    // The current reference count.
    int referenceCount() const { return m_referenceCount; }

    // The object's name; for a node its class name.
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The owner, or with topMost the last object of the owner chain.
    ZuObject* ownerObject(bool topMost = false) const;

private:
    QString m_name;
    ZuObject* m_owner = nullptr;
    int m_referenceCount = 1;
};
