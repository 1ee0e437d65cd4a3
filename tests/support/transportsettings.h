/*
 * Gathers a transport's settings in one record that tests can compare and print. Live values and
 * values read from a document both pass through settingsOf, so the two can be compared directly.
 * setLiveSettings goes the other way, through the transport's value objects. For a project, its
 * written document text is parsed again, so the comparison covers what is stored.
 */
#pragma once

#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zunodedocument.h"
#include "media/zumediaproject.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <ostream>
#include <utility>

namespace orvanta::test {

// The transport settings a project keeps: tempo, time signature, marker 2,
// and the view values auto-scroll, stationary and send MTC.
struct TransportSettings
{
    // settingsOf fills these fields by position, so their order must match the list there.
    double tempo = 120;
    double numerator = 4;
    double denominator = 4;
    double marker2 = 8;
    double autoScroll = 1;
    double stationary = 0;
    double sendMtc = 0;

    // Exact comparison without tolerance: a tempo that loses its last digits on the way through
    // the text counts as different.
    bool operator==(const TransportSettings& o) const
    {
        return tempo == o.tempo && numerator == o.numerator && denominator == o.denominator && marker2 == o.marker2
            && autoScroll == o.autoScroll && stationary == o.stationary && sendMtc == o.sendMtc;
    }
};

// Lets a failed comparison show readable values; the defaults start "tempo 120, 4/4, marker2 8".
inline std::ostream& operator<<(std::ostream& out, const TransportSettings& s)
{
    return out << "tempo " << s.tempo << ", " << s.numerator << "/" << s.denominator << ", marker2 " << s.marker2
               << ", autoScroll " << s.autoScroll << ", stationary " << s.stationary << ", sendMTC " << s.sendMtc;
}

inline TransportSettings settingsOf(const ZuTransportAttributes& a)
{
    // Markers count from 0, so index 1 is marker 2.
    return {a.tempo, a.numerator, a.denominator, a.markers[1], a.autoScroll, a.stationary, a.sendMtc};
}

// Sets the live values as the transport's controls do.
inline void setLiveSettings(ZuTransport* transport, const TransportSettings& s)
{
    // The result of valueById is used unchecked, so the transport must have a value for each id
    // listed.
    const std::pair<int, double> values[] = {{ZuTransport::TempoId, s.tempo},
                                             {ZuTransport::TimeSignatureNumeratorId, s.numerator},
                                             {ZuTransport::TimeSignatureDenominatorId, s.denominator},
                                             {ZuTransport::Marker2Id, s.marker2},
                                             {ZuTransport::AutoScrollId, s.autoScroll},
                                             {ZuTransport::StationaryId, s.stationary},
                                             {ZuTransport::SendMtcId, s.sendMtc}};
    for (const auto& v : values)
        transport->valueById(v.first)->setValue(v.second);
}

inline TransportSettings liveSettings(ZuTransport* transport)
{
    return settingsOf(transport->attributes());
}

// The settings a plain document text holds on its project's element.
inline TransportSettings documentSettings(ZuTransport* transport, const QByteArray& text)
{
    QDomDocument document;
    document.setContent(text);
    // If the document element has no "properties" child, the search moves to its first child
    // element, one level down and no further. A project as the document element is used as it is;
    // one wrapped in a root must be the root's first element.
    QDomElement top = document.documentElement();
    // With or without a root element around the project's.
    if (top.firstChildElement(QStringLiteral("properties")).isNull())
        top = top.firstChildElement();
    return settingsOf(transport->readAttributes(top.firstChildElement(QStringLiteral("properties"))));
}

// The settings a project writes.
inline TransportSettings projectSettings(ZuTransport* transport, ZuMediaProject* project)
{
    return documentSettings(transport, nodeDocumentText(project, QString()));
}

} // namespace orvanta::test
