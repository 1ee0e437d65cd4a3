#pragma once

#include "framework/sdkbase/idependent.h"
#include "framework/zuobject.h"
#include "framework/zusdkcounted.h"
#include "host/access/izuhostvalue.h"
#include "host/access/zuhostcounted.h"

#include <QObject>

#include <atomic>

namespace Tarvik {
class IHostServices;
class IHostValue;
}

// A named setting of the host: wraps one host node, reads and writes it,
// follows its changes through the host's update handler and announces
// each with hostValueChanged. While attached it holds the node with one
// reference, so the creator may let go of its own.
class ZuMox3HostValue : public QObject,
                        public ZuObject,
                        public ZuHostCounted<IZuHostValue>,
                        public ZuSdkCounted<Tarvik::IDependent>
{
    Q_OBJECT

public:
    // hostNode: the host member (asked for its value interface);
    // contextSource: any object that answers the host services. The flag
    // has no effect.
    ZuMox3HostValue(ZuObject* owner, const QString& name, Tarvik::FUnknown* hostNode,
                    Tarvik::FUnknown* contextSource, bool flag);
    ~ZuMox3HostValue() override;

    // IZuHostValue
    void setValue(double value, bool flag, int extra) override;
    double value() override;
    float floatValue() override;
    void setFloatValue(float value) override;
    void connectListener(QObject* receiver) override;
    void disconnectListener(QObject* receiver) override;
    void hostAction(int code) override;
    bool hostQuery(int code) override;
    QString name() override;

    // IDependent: a change of the wrapped node; 2 and 3 detach.
    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override;
    void notifyChange(Tarvik::FUnknown* changedObject, std::int32_t message) override;

    // The wrapped node, null once detached.
    Tarvik::IHostValue* hostNode() const { return m_hostNode; }
    Tarvik::IDependent* dependent() { return this; }

    static constexpr std::int32_t kDestroyedMessage = 2;
    static constexpr std::int32_t kWillDestroyMessage = 3;

signals:
    void hostValueChanged(IZuHostValue* value);

protected:
    ZuObject* countedObject() override { return this; }
    std::int32_t sdkAddRef() override;
    std::int32_t sdkRelease() override;

private:
    // Leaves the update handler and lets go of the node; without an update
    // handler the node stays.
    void detach();

    std::atomic<std::int32_t> m_sdkCount{1};
    Tarvik::IHostServices* m_context = nullptr;
    QString m_valueName;
    Tarvik::IHostValue* m_hostNode = nullptr;
};
