#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// One request as the client frames it: the session id, the request tag and
// the payload's fields. Parsing is strict and a pure function of the text;
// nothing of the payload is ever used as XML beyond its field texts.
class CloudEnvelope
{
public:
    using Field = QPair<QString, QString>;
    using FormItem = QPair<QByteArray, QByteArray>;

    // Form item and multipart part names of the protocol.
    static constexpr char kEnvelopeItem[] = "cova";
    static constexpr char kContentPart[] = "covafile";
    static constexpr int kMaxFields = 16;

    // Items of an application/x-www-form-urlencoded body, decoded ("+" is a
    // blank); false on a broken escape.
    static bool decodeForm(const QByteArray& body, QVector<FormItem>* items);
    // The envelope a form body carries in its one "cova" item. The client
    // sends every "+" and "&" of the payload as "%2B", read back here as "+".
    static bool envelopeFromForm(const QByteArray& body, QByteArray* envelope, QString* error);

    // Parses "<xml><version>1</version><session>…</session><tag>…</tag></xml>"
    // whose payload is a flat list of text elements; false with a reason.
    static bool parse(const QByteArray& text, CloudEnvelope* envelope, QString* error);
    // The tag named at the start of an envelope that does not parse, so the
    // reply can still carry it; empty when the frame itself is broken.
    static QString frameTag(const QByteArray& text);

    // Session id of the envelope: 0 for none, -1 when the text is no number.
    qint64 sessionId() const;

    QString session;
    QString tag;
    QVector<Field> fields;
};
