#pragma once

#include "cova/shell/covabaseplugview.h"

#include <QPointer>

class ZuAudioChannel;

// The stand-alone main window: makes and owns the stand-alone process
// object, feeds it into the mixer's "Stereo Out", and resolves the
// program's named folders. The user may make it larger.
class CovaPlugView : public CovaBasePlugView
{
    Q_OBJECT

public:
    CovaPlugView(ZuObject* owner, bool collaborationLayout);
    // Deletes the pages, releases the workspace node, takes the process
    // object out of "Stereo Out" and releases it, in this order.
    ~CovaPlugView() override;

    // ZuApplication: "Program Files", "Style", "Image", "Skin",
    // "AudioFiles" and "AudioRecord"; empty for any other name.
    QString pathFor(const QString& name, const QString& text = QString()) override;

    // The mixer's "Stereo Out" exists only once a driver runs: made and fed
    // with the process object now when the window came first.
    void audioDriverStarted() override;

private:
    // Feeds the process object into "Stereo Out", made when missing; once.
    void connectOutput();

    QPointer<ZuAudioChannel> m_output;
};
