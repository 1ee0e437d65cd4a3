#pragma once

#include "framework/sdkbase/funknown.h"

#include <atomic>

// The reference count and interface answers of one test-module object. The
// interfaces it implements are parts (MoxPart) that hand their FUnknown
// calls here, so an operation of one interface never shares a body with a
// same-named one of another, and each logs under its own name.
class MoxUnknown
{
public:
    MoxUnknown() = default;
    virtual ~MoxUnknown() = default;
    MoxUnknown(const MoxUnknown&) = delete;
    MoxUnknown& operator=(const MoxUnknown&) = delete;

    // The answer for the id (one reference added) or null and kNoInterface.
    Tarvik::tresult query(const Tarvik::TUID& iid, void** obj);
    std::int32_t addRef();
    // Deletes the object at 0.
    std::int32_t release();

protected:
    // The interface answering the id, or null.
    virtual void* answer(const Tarvik::TUID& iid) = 0;

private:
    std::atomic<std::int32_t> m_refCount{1};
};

// One interface of a MoxUnknown.
template <typename Interface>
class MoxPart : public Interface
{
public:
    explicit MoxPart(MoxUnknown* owner) : m_owner(owner) {}

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return m_owner->query(iid, obj); }
    std::int32_t addRef() override { return m_owner->addRef(); }
    std::int32_t release() override { return m_owner->release(); }

protected:
    MoxUnknown* m_owner;
};
