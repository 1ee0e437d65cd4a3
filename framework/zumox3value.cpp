/*
 * Holds one float and reports each set to the dependents registered under its IZuMox3Value
 * pointer, the same one queryInterface hands out. The handler is looked up once, at construction,
 * so a value made before any handler existed never notifies.
 */
#include "framework/zumox3value.h"

#include "framework/zumox3updatehandler.h"

ZuMox3Value::ZuMox3Value(ZuObject* owner)
    : ZuObject(QStringLiteral("ZuMox3Value"), owner),
      m_updateHandler(ZuMox3UpdateHandler::instance())
{
}

ZuMox3Value::~ZuMox3Value()
{
    if (m_updateHandler && m_updateHandler == ZuMox3UpdateHandler::instance())
        m_updateHandler->unregisterDependent(static_cast<IZuMox3Value*>(this), nullptr);
}

Tarvik::tresult ZuMox3Value::queryInterface(const Tarvik::TUID& iid, void** obj)
{
    if (!obj)
        return Tarvik::kInvalidArgument;
    if (iid == Tarvik::FUnknown::iid) {
        sdkAddRef();
        *obj = static_cast<IZuMox3Value*>(this);
        return Tarvik::kResultOk;
    }
    *obj = nullptr;
    return Tarvik::kNoInterface;
}

float ZuMox3Value::value()
{
    return m_value;
}

void ZuMox3Value::setValue(float value)
{
    // Stored before the notification, so a dependent that reads value() from its callback gets the
    // new number.
    m_value = value;
    // The handler is not counted: use it only while it is still the live one.
    if (m_updateHandler && m_updateHandler == ZuMox3UpdateHandler::instance())
        m_updateHandler->notifyDependents(static_cast<IZuMox3Value*>(this), kMessageChanged);
}

std::int32_t ZuMox3Value::sdkAddRef()
{
    return retain();
}

std::int32_t ZuMox3Value::sdkRelease()
{
    // The count must be read first, since release may delete the value.
    const int before = referenceCount();
    release();
    return before;
}
