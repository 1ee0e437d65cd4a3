#pragma once

#include "audio/zumediadevice.h"
#include "framework/zunode.h"
#include "plugins/host/zupluginversion.h"

#include <QString>

#include <atomic>

class QRect;
class QWidget;
class ZuAudioPluginView;
class ZuAudioProcess;
class ZuMidiEvent;
class ZuPluginLoader;

// A hosted plug-in: a node of the object tree and a media device whose
// buses are named after the plug-in's channels. What depends on the
// plug-in standard (channels, names, process, editor) is the subclass's.
// GUI thread.
class ZuPlugin : public ZuNode, public ZuMediaDevice
{
    Q_OBJECT

public:
    // The subclass passes its own node class name; the loader is retained
    // while the node lives and may be null.
    ZuPlugin(ZuObject* owner, ZuPluginLoader* loader, const QString& nodeClassName, const QString& name);
    // Releases the loader and leaves the media-device registry.
    ~ZuPlugin() override;

    // Kind.
    virtual bool isInstrument() = 0;

    // Texts: the label (the construction name, carried by the bus nodes),
    // the editor window's title and the vendor ("Unknown" until set).
    QString label() const override;
    virtual void setLabel(const QString& label);
    virtual QString title() const;
    virtual void setTitle(const QString& title);
    virtual QString vendor() const;
    virtual void setVendor(const QString& vendor);

    // Two queries without a settled meaning.
    virtual bool reservedQuery1() = 0;
    virtual bool reservedQuery2() = 0;

    // Editor: prepares the plug-in's editor (true here); a new top-level
    // window around a new editor widget, shown (the caller owns it); a new
    // editor widget (the caller owns it); the editor's size.
    virtual bool createEditor();
    virtual QWidget* createEditorWindow();
    virtual ZuAudioPluginView* createEditorView() = 0;
    virtual bool editorGeometry(QRect& rect) = 0;

    // Describes the channels as bus nodes with pins: stereo pairs, then
    // every output channel alone, then every input channel; registers the
    // device on request.
    virtual void createBuses(bool inputs, bool outputs, bool registerDevice);

    // Channels, by channel index.
    virtual int outputChannelCount() = 0;
    virtual bool isOutputStereo(int index) = 0;
    virtual QString outputName(int index) = 0;
    virtual int inputChannelCount() = 0;
    virtual bool isInputStereo(int index) = 0;
    virtual QString inputName(int index) = 0;

    // The plug-in's process, made on first use and kept by the node.
    virtual ZuAudioProcess* audioProcess() = 0;
    // Any thread.
    virtual void sendMidiEvent(ZuMidiEvent* event) = 0;

    // While not 0 the plug-in's processing is not called. Any thread.
    virtual void setSuspended(int suspended);
    virtual int suspended() const;

    // The plug-in's version ({1, 0, 0} until set). Named apart from the
    // node's own version text.
    virtual ZuPluginVersion pluginVersion() const;
    virtual void setPluginVersion(const ZuPluginVersion& version);

    ZuPluginLoader* loader() const { return m_loader; }

private:
    QString m_label;
    QString m_vendor;
    QString m_title;
    ZuPluginVersion m_version;
    ZuPluginLoader* m_loader = nullptr;
    // Read by the audio thread.
    std::atomic<int> m_suspended{0};
};
