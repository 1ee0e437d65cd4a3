#pragma once

#include "audio/izuplughostinfo.h"
#include "audio/zuaudiovaluecontainer.h"
#include "framework/zuprogresshandler.h"
#include "plugins/zupluginbaseinstance.h"

#include <QSize>
#include <QString>

class IZuPlugHostAction;

// Base of the product's own plug-in object: an audio process with control
// values that holds its owner object with one reference, receives progress
// and answers the host-information questions. With a host side set, every
// host question but the channel counts goes to it; without one (stand-alone)
// the answers come from the transport. The virtual operations below are in
// their table order; the unnamed hooks and accessors have no caller.
class ZuPluginInstance : public ZuAudioValueContainer,
                         public ZuPluginBaseInstance,
                         public ZuProgressHandler,
                         public IZuPlugHostInfo
{
    Q_OBJECT

public:
    // The owner is held with one reference; counts one more live instance.
    explicit ZuPluginInstance(ZuObject* owner);
    // Counts one less, then leaves the audio graph before the rest goes.
    ~ZuPluginInstance() override;

    // Node factory while a document is read into this instance's subtree:
    // reuses the instance itself or the child of the element's node name.
    ZuNode* createNode(const QDomElement& element, const QString& className) override;
    // Stores the owner and holds it instead of the previous one.
    void setOwnerObject(ZuObject* owner) override;

    // 1-4
    virtual void reservedHook1();
    virtual void reservedHook2();
    virtual void reservedHook3();
    virtual bool readOnlyFlag();
    // 5: the rate the host side stores here (setSampleRate), apart from the
    // rate the process renders at. The name is overloaded on const: called
    // on a non-const instance it answers this one; the render rate is
    // ZuAudioProcess::sampleRate() const, asked through a const pointer or
    // by its qualified name.
    using ZuAudioProcess::sampleRate;
    virtual float sampleRate();
    // 6-13
    virtual void reservedHook4();
    virtual void reservedHook5();
    virtual void setStoredFlag(bool on);
    virtual int firstNumber();
    virtual bool accessorFlag();
    virtual int secondNumber();
    virtual void setSecondNumber(int number);
    virtual void reservedHook6();
    // 14-19
    virtual int notifiedValue();
    virtual bool isEmbedded();
    virtual void setEmbedded(bool embedded);
    virtual QSize editorSize();
    // Whether the host side may attach the host's project.
    virtual bool hostProjectEnabled();
    virtual void setHostProjectEnabled(bool enabled);
    // 20-23
    virtual void setFirstSwitch(bool on);
    virtual bool firstSwitch();
    virtual void setSecondSwitch(bool on);
    virtual bool secondSwitch();
    // 24: a new value is stored and then told to notifiedValueChanged.
    virtual void setNotifiedValue(int value);
    // 25
    virtual void setFirstNumber(int number);
    // 26, 27: each runs its steps only when the state changes.
    virtual void activate();
    virtual void deactivate();
    // 28: the host's language text.
    virtual void setLanguage(const QString& language);
    // 29-31: questions and state from the host side.
    virtual bool hostProjectRequest();
    virtual void setHostState(int state);
    virtual bool hostQuery(int query);
    // 32-35
    virtual bool isActive();
    virtual void activationHook();
    virtual void notifiedValueChanged(int value);
    virtual void setSampleRate(float rate);
    // 36-41
    virtual void setAccessorFlag(bool on);
    virtual bool reservedQuery();
    virtual void secondActivationHook();
    virtual void deactivationHook();
    virtual void thirdActivationHook();
    virtual void secondDeactivationHook();

    // The host side's interfaces, not owned; null in stand-alone mode.
    void setPlugHostInfo(IZuPlugHostInfo* hostInfo);
    void setPlugHostAction(IZuPlugHostAction* hostAction);
    IZuPlugHostAction* plugHostAction() const;
    void setHostName(const QString& name);

    // Live instances, process wide.
    static int instanceCount();

    // Progress: nothing is shown; answers the cancel request.
    bool handleProgressEvent(ZuProgressEvent* event) override;

    // IZuPlugHostInfo. The channel counts are the fixed two the host is
    // told, never forwarded; the width of the process's output stays
    // ZuAudioProcess::outputChannelCount() const (the same const overload
    // as sampleRate). The rest goes to the host side when one is set. Any
    // thread.
    void reservedNotification1() override;
    quintptr hostHandle() override;
    int inputChannelCount() override;
    using ZuAudioProcess::outputChannelCount;
    int outputChannelCount() override;
    double samplePosition() override;
    double quarterPosition() override;
    bool isPlaying() override;
    bool isRecording() override;
    double tempo() override;
    bool hasTempo() override;
    double reservedReal1() override;
    double reservedReal2() override;
    double reservedReal3() override;
    bool reservedFlag1() override;
    TimeSignature timeSignature() override;
    std::string hostName() override;
    std::string hostVendor() override;
    bool reservedFlag2() override;
    bool reservedFlag3() override;
    void reservedNotification2() override;
    void attachHostProject() override;
    void detachHostProject() override;

protected:
    // For derived instances that carry their own class name.
    ZuPluginInstance(const QString& className, ZuObject* owner);

private:
    QString m_language;
    QString m_hostName;
    float m_sampleRate;
    int m_firstNumber = 0;
    int m_secondNumber = 0;
    IZuPlugHostInfo* m_hostInfo = nullptr;
    IZuPlugHostAction* m_hostAction = nullptr;
    int m_notifiedValue = 0;
    bool m_storedFlag = true;
    bool m_accessorFlag = false;
    bool m_active = false;
    bool m_embedded = false;
    bool m_hostProjectEnabled = true;
    bool m_firstSwitch = false;
    bool m_secondSwitch = false;
};
