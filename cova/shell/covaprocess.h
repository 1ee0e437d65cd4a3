#pragma once

#include "cova/shell/covabaseprocess.h"

class QGuiValue;
class ZuMetronome;

// The stand-alone process object: makes the client and the message centre
// at once, plays the metronome as its only source, and carries the panel
// values of the stand-alone controls (driver, metronome, erase, undo, redo,
// save). The trigger values act once above 0 and go back to 0.
class CovaProcess : public CovaBaseProcess
{
    Q_OBJECT

public:
    // Panel value ids.
    enum ValueId {
        kAudioDevices = 1001,
        kMixer = 1002,
        kMetronome = 1003,
        kErase = 1004,
        kUndo = 1005,
        kRedo = 1006,
        kSave = 1007,
    };

    // Text of "Audio Devices" without a stored driver.
    static constexpr char kNoAudioDriver[] = "(NO AUDIO DRIVER)";
    // Document type of a saved project.
    static constexpr char kDocumentType[] = "ZuDocument";

    explicit CovaProcess(ZuObject* owner);
    // Suspends audio, logs the client out and removes the metronome.
    ~CovaProcess() override;

    ZuMetronome* metronome() const { return m_metronome; }

    // Audio thread: the metronome mixed into the output.
    bool process() override;

public slots:
    void valueChanged(QGuiValue* value) override;
    // Shows the stored "audio/driver" in "Audio Devices".
    void readIoSettings();

private:
    void chooseAudioDriver(QGuiValue* value);
    void eraseSelectedClips();
    void saveCurrentProject();

    ZuMetronome* m_metronome = nullptr;
};
