#pragma once

#include "framework/sdkbase/funknown.h"

// Points a counted interface pointer at the Interface of object: asks the
// object for Interface::iid, then releases the old pointer. The pointer is
// null when the object is null or lacks the interface. Whether it was found.
template <typename Interface>
bool queryInterfacePointer(Interface*& pointer, Tarvik::FUnknown* object)
{
    void* answer = nullptr;
    if (object && object->queryInterface(Interface::iid, &answer) != Tarvik::kResultOk)
        answer = nullptr;
    // Release after the query: the old pointer may be the same object.
    if (pointer)
        pointer->release();
    pointer = static_cast<Interface*>(answer);
    return pointer != nullptr;
}

// The interface of object among Interfaces whose id is iid, or null; no
// reference is added.
template <typename... Interfaces, typename Object>
void* interfaceFor(Object* object, const Tarvik::TUID& iid)
{
    void* answer = nullptr;
    ((answer = (!answer && iid == Interfaces::iid) ? static_cast<Interfaces*>(object) : answer), ...);
    return answer;
}
