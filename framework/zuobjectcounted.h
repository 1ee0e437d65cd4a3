#pragma once

class ZuObject;

// Gives the ZuObject reference counting of Base the names objectRetain and
// objectRelease, so that a class can also derive from an SDK object, whose
// release has the same name but another result.
template <typename Base>
class ZuObjectCounted : public Base
{
public:
    using Base::Base;

    int retain() final { return objectRetain(); }
    ZuObject* release() final { return objectRelease(); }

protected:
    virtual int objectRetain() = 0;
    virtual ZuObject* objectRelease() = 0;
};
