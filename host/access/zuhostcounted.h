#pragma once

#include "framework/zuobject.h"

// Gives an IZuHostBase interface the count of the class's ZuObject part.
// ZuObject's release answers the object, the interface's the count left,
// so the two cannot share one overrider.
template <typename Interface>
class ZuHostCounted : public Interface
{
public:
    int retain() final { return countedObject()->retain(); }
    int release() final
    {
        ZuObject* object = countedObject();
        const int left = object->referenceCount() - 1;
        object->release();
        return left;
    }

protected:
    ~ZuHostCounted() = default;
    virtual ZuObject* countedObject() = 0;
};
