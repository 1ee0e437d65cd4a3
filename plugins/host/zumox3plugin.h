#pragma once

#include "plugins/host/zuplugin.h"

#include <QList>

class ZuAudioBus;
class ZuMox3PlugLoader;
class ZuMox3PlugProcess;
class ZuMox3PlugProvider;

namespace Tarvik {
class IPlugView;
namespace Mox {
struct PlugBusInfo;
struct PlugProcessData;
class IPlugComponent;
class IPlugEditController;
class IPlugMidiMapping;
class IPlugProcessor;
} // namespace Mox
} // namespace Tarvik

// The plug-in node of one class of a Mox plug-in module, over a provider
// whose set-up succeeded. Answers the generic plug-in questions from the
// plug-in's records, makes its process and editor. Counts and texts the
// module gives are checked before use. GUI thread unless marked.
class ZuMox3Plugin : public ZuPlugin
{
    Q_OBJECT

public:
    // Channels of all buses of one direction together; bus counts are cut
    // to the same number.
    static constexpr int kMaxChannels = 64;

    // Retains the loader (through ZuPlugin) and the provider.
    ZuMox3Plugin(ZuObject* owner, ZuMox3PlugLoader* loader, ZuMox3PlugProvider* provider, const QString& name);
    // Locks the process and switches the plug-in off first; then releases
    // the editor view, processor, mapping, provider, process and buses.
    ~ZuMox3Plugin() override;

    // ZuPlugin.
    bool isInstrument() override;
    bool reservedQuery1() override;
    bool reservedQuery2() override;
    bool createEditor() override;
    ZuAudioPluginView* createEditorView() override;
    bool editorGeometry(QRect& rect) override;
    int outputChannelCount() override;
    bool isOutputStereo(int index) override;
    QString outputName(int index) override;
    int inputChannelCount() override;
    bool isInputStereo(int index) override;
    QString inputName(int index) override;
    ZuAudioProcess* audioProcess() override;
    // Any thread.
    void sendMidiEvent(ZuMidiEvent* event) override;

    // ZuMediaDevice: the bus process of a named bus node, made on first use.
    ZuBus* createInputBus(const QString& name) override;
    ZuBus* createOutputBus(const QString& name) override;

    // Audio thread: the processor's run of one block; false without a
    // processor, while suspended or when the plug-in fails.
    virtual bool process(Tarvik::Mox::PlugProcessData* data);

    // What the process uses. Directions are the module's (0 input, 1
    // output); counts below 0 read as 0, bus counts stop at kMaxChannels.
    Tarvik::Mox::IPlugComponent* component() const { return m_component; }
    Tarvik::Mox::IPlugProcessor* audioProcessor() const { return m_audioProcessor; }
    Tarvik::Mox::IPlugMidiMapping* midiMapping() const { return m_midiMapping; }
    int busCount(int direction) const;
    int busChannelCount(int direction, int index) const;

    // Latency marks handed to the process when it is made.
    void setLatencyCompensated(bool input, bool output);
    QList<ZuAudioBus*> audioBuses() const { return m_audioBuses; }

private:
    bool busInfo(int direction, int index, Tarvik::Mox::PlugBusInfo& info) const;
    int channelCount(int direction) const;
    bool isStereo(int direction, int index) const;
    QString busName(int direction, int index) const;
    ZuBus* createBus(const QString& name, int direction);

    QList<ZuAudioBus*> m_audioBuses;
    ZuMox3PlugProvider* m_provider = nullptr;
    ZuMox3PlugProcess* m_process = nullptr;
    Tarvik::IPlugView* m_editorView = nullptr;
    Tarvik::Mox::IPlugProcessor* m_audioProcessor = nullptr;
    Tarvik::Mox::IPlugComponent* m_component = nullptr;
    Tarvik::Mox::IPlugEditController* m_controller = nullptr;
    Tarvik::Mox::IPlugMidiMapping* m_midiMapping = nullptr;
    bool m_inputLatencyCompensated = false;
    bool m_outputLatencyCompensated = false;
};
