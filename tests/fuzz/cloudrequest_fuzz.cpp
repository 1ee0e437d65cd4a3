// The local cloud service's reading of a request body: the form, the
// envelope it carries and the frame of a broken one, the storage paths its
// fields may name, and the escaping of whatever text it may send back.
#include "cloudenvelope.h"
#include "cloudpath.h"
#include "cloudreply.h"

#include <QByteArray>
#include <QDomDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QByteArray envelope;
    QString error;
    if (!CloudEnvelope::envelopeFromForm(bytes, &envelope, &error))
        envelope = bytes;
    CloudEnvelope parsed;
    if (CloudEnvelope::parse(envelope, &parsed, &error)) {
        // Whatever was read goes back as text the client can read.
        CloudReply reply(parsed.tag);
        QByteArray fields;
        for (const CloudEnvelope::Field& field : parsed.fields) {
            fields += CloudReply::element("value", field.second);
            QStringList parts;
            if (CloudPath::split(field.second, &parts)) {
                qint64 id = 0;
                QString name;
                for (const QString& part : parts) {
                    if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
                        __builtin_trap();
                    if ((CloudPath::userFolder(part, &id, &name) || CloudPath::projectFolder(part, &id, &name))
                        && (id <= 0 || name.isEmpty()))
                        __builtin_trap();
                }
            }
        }
        reply.setSuccess(fields);
        QDomDocument document;
        if (!document.setContent(reply.toXml()))
            __builtin_trap();
        parsed.sessionId();
    } else {
        CloudEnvelope::frameTag(envelope);
    }
    return 0;
}
