#pragma once

#include "audio/izutransporttask.h"
#include "framework/izucolorhandler.h"
#include "midi/zumidichannel.h"

#include <QPointer>
#include <QString>

class IZuMidiTrack;
class ZuMidiTrackPlayer;

// The channel strip of a MIDI track on the MIDI side: the values a track
// header and a mixer strip show, the MIDI input and output the track is
// routed to (stored by name, connected once the track attaches), the
// track's colour and its panel's conditions. Its processing passes nothing
// on. GUI thread.
class ZuMidiTrackChannel : public ZuMidiChannel, public IZuTransportTask, public IZuColorHandler
{
    Q_OBJECT

public:
    // Value ids added to the channel's.
    enum TrackValueId {
        RecordId = 6,
        InputId = 7,
        OutputId = 8,
    };

    ZuMidiTrackChannel();
    // Deletes the player and leaves the output's sources.
    ~ZuMidiTrackChannel() override;

    // Stores the player and adds it as a source; a previous player stays.
    virtual void setTrackPlayer(ZuMidiTrackPlayer* player);
    ZuMidiTrackPlayer* trackPlayer() const { return m_trackPlayer; }
    // The channel collects nothing.
    bool process() override;

    // Routing. "Input" and "Output" read 1 while connected, else 0.
    virtual void setInputSource(ZuMidiProcess* bus);
    // The channel becomes a source of the bus and leaves the previous one.
    virtual void setOutputSource(ZuMidiProcess* bus);
    ZuMidiProcess* inputSource() const { return m_inputSource.data(); }
    ZuMidiProcess* outputSource() const { return m_outputSource.data(); }
    // "<device>: <bus>", as read from the document or picked from a menu.
    QString inputSourceName() const { return m_inputSourceName; }
    QString outputSourceName() const { return m_outputSourceName; }
    // First call only: connects the buses the stored names give.
    void resolveSources() override;
    bool sourcesResolved() const { return m_sourcesResolved; }
    // Once resolved: the registry's menu of MIDI inputs (the current one
    // marked) or outputs; a picked bus is connected and its name kept.
    virtual void chooseInput();
    virtual void chooseOutput();

    // Panels: "midiTrackChannel", and "midiTrackChannelAccess" for a user
    // who may edit the track.
    bool checkCondition(const QString& condition) override;
    IZuColorHandler* colorHandler() override;

    // IZuColorHandler: the track's colour; red without a track.
    QColor color() const override;
    void setColor(const QColor& color) override;
    bool canEditColor() const override;

    // "InputSource" and "OutputSource" beside the values.
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

public slots:
    // "Name" above 0 renames the channel and its track; "Input" and
    // "Output" open their choice.
    void valueChanged(QGuiValue* value) override;

protected:
    // For derived channels that carry their own class name.
    explicit ZuMidiTrackChannel(const QString& className);

private:
    // The player's track, or null.
    IZuMidiTrack* track() const;
    // Lights the "Input" or "Output" button exactly while the bus is set.
    void showConnected(QGuiValue* value, const ZuMidiProcess* bus);

    QString m_inputSourceName;
    QString m_outputSourceName;
    ZuMidiTrackPlayer* m_trackPlayer = nullptr;
    // Buses belong to their device, which may go first.
    QPointer<ZuMidiProcess> m_inputSource;
    QPointer<ZuMidiProcess> m_outputSource;
    QGuiValue* m_input = nullptr;
    QGuiValue* m_output = nullptr;
    bool m_sourcesResolved = false;
    // Set while a button is shown its bus, so that the change opens no choice.
    bool m_showingConnection = false;
};
