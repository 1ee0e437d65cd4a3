#pragma once

#include "framework/izumox3value.h"
#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"

class ZuMox3UpdateHandler;

// A float value shared with the host. Its SDK reference count is its
// ZuObject count; each set tells its dependents (message kMessageChanged)
// through the update handler that existed when it was made.
class ZuMox3Value : public ZuObject, public ZuSdkCounted<IZuMox3Value>
{
public:
    static constexpr std::int32_t kMessageChanged = 1;

    explicit ZuMox3Value(ZuObject* owner);
    // Drops the dependents registered for the value.
    ~ZuMox3Value() override;

    // Unqualified retain and release are the framework's.
    using ZuObject::release;
    using ZuObject::retain;

    // FUnknown only, answered by the IZuMox3Value part.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;

    // IZuMox3Value; setValue notifies also when the value is unchanged.
    float value() override;
    void setValue(float value) override;

protected:
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

private:
    float m_value = 0.0f;
    ZuMox3UpdateHandler* m_updateHandler = nullptr;
};
