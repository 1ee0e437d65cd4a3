#include "clouddocumentmerge.h"

#include "framework/zunodedocumentcheck.h"
#include "framework/zunodeformat.h"
#include "media/zumediaprojectformat.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

using namespace ZuMediaProjectFormat;

// Bytes handed to the stream reader at a time: it decodes what it is
// given, so its buffers stay this small however large the document.
constexpr int kStreamChunk = 64 * 1024;

const QLatin1String kPropertiesTag(ZuNodeFormat::kPropertiesTag);
const QLatin1String kClassNameAttribute(ZuNodeFormat::kClassNameAttribute);
const QLatin1String kNameAttribute(ZuNodeFormat::kNameAttribute);
const QLatin1String kOwnerAttribute(ZuNodeFormat::kOwnerAttribute);
const QLatin1String kOwnerIdAttribute(ZuNodeFormat::kOwnerIdAttribute);
const QLatin1String kTrackType(kTrackTypeAttribute);
const QLatin1String kProjectIdName(kProjectIdAttribute);
const QLatin1String kModificationDate(kModificationDateAttribute);

// The properties of a new member folder as the client writes it: each
// attribute with its value where the client fixes it.
enum class FolderValue { Fixed, Member, Number, OwnerFolderFlag };
struct FolderAttribute
{
    const char* name;
    FolderValue value;
    const char* fixed;
};
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
const FolderAttribute kMemberFolderAttributes[] = {
    {ZuNodeFormat::kClassNameAttribute, FolderValue::Fixed, kTrackClass},
    {ZuNodeFormat::kNameAttribute, FolderValue::Member, nullptr},
    {ZuNodeFormat::kOwnerAttribute, FolderValue::Member, nullptr},
    {"index", FolderValue::Number, nullptr},
    {"nodeID", FolderValue::Number, nullptr},
    {"selected", FolderValue::Fixed, "0"},
    {"version", FolderValue::Fixed, "0.1.0"},
    // Her id: a number here, matched with the member when the part is taken.
    {ZuNodeFormat::kOwnerIdAttribute, FolderValue::Number, nullptr},
    {kTrackTypeAttribute, FolderValue::Fixed, "16"},
    {"mediaIDprojectID", FolderValue::Number, nullptr},
    {"mediaIDchannelID", FolderValue::Number, nullptr},
    {"mediaIDmediaID", FolderValue::Number, nullptr},
    {"red", FolderValue::Fixed, "143"},
    {"green", FolderValue::Fixed, "161"},
    {"blue", FolderValue::Fixed, "179"},
    {"ownerFolder", FolderValue::OwnerFolderFlag, nullptr},
    {"visible", FolderValue::Fixed, kTrue},
    {"excluded", FolderValue::Fixed, kFalse},
};
constexpr int kMemberFolderAttributeCount = int(sizeof(kMemberFolderAttributes) / sizeof(kMemberFolderAttributes[0]));

// A document's tokens one by one, the text fed to the reader in pieces.
class DocumentStream
{
public:
    explicit DocumentStream(const QByteArray& bytes)
        : m_bytes(bytes)
    {
        m_xml.setNamespaceProcessing(false);
        feed();
    }

    // The next token; false at the end of the document or at its first fault.
    bool next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token != QXmlStreamReader::Invalid)
                return token != QXmlStreamReader::EndDocument;
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || m_offset >= m_bytes.size())
                return false;
            feed();
        }
    }
    // Whether the text was read to its end without a fault.
    bool whole() const { return !m_xml.hasError() && m_xml.tokenType() == QXmlStreamReader::EndDocument; }
    const QXmlStreamReader& xml() const { return m_xml; }

private:
    void feed()
    {
        m_xml.addData(m_bytes.mid(m_offset, kStreamChunk));
        m_offset += kStreamChunk;
    }

    const QByteArray& m_bytes;
    int m_offset = 0;
    QXmlStreamReader m_xml;
};

// Whether the name is one every XML reader takes: the stream reader lets
// some through (an "@" among them) that a DOM reader refuses. Names of
// project documents are ASCII.
bool plainName(const QStringRef& name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool start = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
        const bool inner = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (!start && (i == 0 || !inner))
            return false;
    }
    return true;
}

bool plainNames(const QXmlStreamReader& xml)
{
    if (!plainName(xml.qualifiedName()))
        return false;
    const QXmlStreamAttributes attributes = xml.attributes();
    return std::all_of(attributes.cbegin(), attributes.cend(),
                       [](const QXmlStreamAttribute& attribute) { return plainName(attribute.qualifiedName()); });
}

bool isProperties(const QXmlStreamReader& xml)
{
    return xml.qualifiedName() == kPropertiesTag;
}

QString attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.attributes().value(name).toString();
}

// The numbers as the node reads them: an unsigned id (a minus sign reads
// as 0) and a signed integer, 0 when they are no number.
quint64 idOf(const QString& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok && !text.trimmed().startsWith(QLatin1Char('-')) ? value : 0;
}

int integerOf(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// The tag of the root's first child element: the top node element of
// class-name tags off. Empty when there is none.
QString topTagOf(const QByteArray& bytes)
{
    DocumentStream stream(bytes);
    int depth = 0;
    while (stream.next()) {
        if (stream.xml().isStartElement()) {
            if (++depth == 2)
                return stream.xml().qualifiedName().toString();
        } else if (stream.xml().isEndElement()) {
            --depth;
        }
    }
    return QString();
}

// A top-level track: a child element of the root track.
struct Part
{
    // Among the root track's child elements (its properties are the first).
    int ordinal = 0;
    QString className;
    QString owner;
    quint64 ownerId = 0;
    int kind = 0;
    // Exactly the form the client writes for a new member folder, her id
    // and the owner-folder flag aside: no attribute on the element, the
    // properties' attributes those of the form with its name its owner's,
    // blanks at most around the properties, nothing inside them (so nothing
    // below it but its properties).
    bool folderForm = false;
    // It says it is the project owner's folder.
    bool ownerFolder = false;

    // A member's part: a track of some kind.
    bool isTrack() const { return className == QLatin1String(kTrackClass) && (kind & kAllTrackTypes) != 0; }
    bool isFolder() const { return kind == kFolderTrack; }
};

// What one read of a document found: its project, its root track among the
// project's child elements, and the top-level tracks read whole. A document
// that breaks a rule is read up to its first fault.
struct Shape
{
    bool whole = false;
    bool hasRoot = false;
    int rootOrdinal = -1;
    QVector<Part> parts;
};

// Whether the text is a number as the client writes one: plain digits, no
// sign, no leading zero.
bool plainNumber(const QStringRef& text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok && text == QString::number(value);
}

// Checks the part's properties against the new member folder's form; the
// values that depend on the member are kept for the merge to judge.
void takeFolderForm(const QXmlStreamReader& xml, Part* part)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.size() != kMemberFolderAttributeCount) {
        part->folderForm = false;
        return;
    }
    for (const QXmlStreamAttribute& attribute : attributes) {
        const auto* end = std::end(kMemberFolderAttributes);
        const auto* form = std::find_if(std::begin(kMemberFolderAttributes), end, [&](const FolderAttribute& entry) {
            return attribute.qualifiedName() == QLatin1String(entry.name);
        });
        const QStringRef value = attribute.value();
        bool fits = form != end;
        if (fits) {
            switch (form->value) {
            case FolderValue::Fixed:
                fits = value == QLatin1String(form->fixed);
                break;
            case FolderValue::Member:
                fits = !value.isEmpty();
                break;
            case FolderValue::Number:
                fits = plainNumber(value);
                break;
            case FolderValue::OwnerFolderFlag:
                fits = value == QLatin1String(kTrue) || value == QLatin1String(kFalse);
                part->ownerFolder = value == QLatin1String(kTrue);
                break;
            }
        }
        if (!fits) {
            part->folderForm = false;
            return;
        }
    }
    part->folderForm = attributes.value(kNameAttribute) == attributes.value(kOwnerAttribute);
}

// The part a track of nobody belongs to: the project owner's.
QString ownerOf(const Part& part, const QString& projectOwner)
{
    return part.owner.isEmpty() ? projectOwner : part.owner;
}

// What an element is to the merge.
enum class Role { Document, Project, ProjectProperties, ProjectChild, Root, RootProperties, Part, PartProperties, Inside };

struct Frame
{
    Role role = Role::Inside;
    int ordinal = 0;
    int children = 0;
    bool sawProperties = false;
    // A project child with an element before its properties: no root track.
    bool early = false;
    // A track of some kind whose tracks up to the root are (the model's
    // tracks, which a merge gives owners).
    bool visibleTrack = false;
};

// Reads the document as a project document: plain XML, the root holding one
// element, the project with its properties first and its first track the
// root track "Root" with its properties first, nested within the reader's
// limits in both forms of element tags. Token by token, so a merge can
// write while it reads.
class ShapeReader
{
public:
    explicit ShapeReader(const QByteArray& bytes)
        : m_tagsOff(false, topTagOf(bytes))
        , m_stream(bytes)
    {
    }

    // The next token, checked; false at the end or at the document's first
    // fault.
    bool next()
    {
        m_firstProperties = false;
        m_becameRoot = false;
        if (m_fault || !m_stream.next())
            return false;
        const QXmlStreamReader& xml = m_stream.xml();
        if (!m_tagsOn.take(xml) || !m_tagsOff.take(xml))
            return fail();
        switch (xml.tokenType()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return fail();
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: {
            const bool blank = xml.tokenType() == QXmlStreamReader::Characters && !xml.isCDATA() && xml.isWhitespace();
            // The root holds its one element and blanks around it.
            if (m_frames.size() == 1 && !blank)
                return fail();
            // A new member folder holds blanks around its properties and
            // nothing inside them.
            const Role role = m_frames.isEmpty() ? Role::Inside : m_frames.last().role;
            if ((role == Role::Part && !blank) || role == Role::PartProperties)
                m_part.folderForm = false;
            break;
        }
        case QXmlStreamReader::StartElement:
            ++m_startTags;
            return startElement(xml);
        case QXmlStreamReader::EndElement:
            m_ended = m_frames.takeLast();
            if (m_ended.role == Role::Part && m_part.isTrack())
                m_shape.parts.append(m_part);
            break;
        default:
            break;
        }
        return true;
    }

    const QXmlStreamReader& xml() const { return m_stream.xml(); }
    // The open elements, the one just started last.
    QVector<Frame>& frames() { return m_frames; }
    // The element the last end element closed.
    const Frame& ended() const { return m_ended; }
    // The start tags read so far, the last one among them.
    int startTags() const { return m_startTags; }
    // Whether the element just started is its parent's first properties.
    bool firstProperties() const { return m_firstProperties; }
    // Whether that made its parent the root track.
    bool becameRoot() const { return m_becameRoot; }
    // Whether an element of the project still may become the root track.
    bool rootOpen() const { return !m_shape.hasRoot; }
    // The top-level track being read, or the last one read.
    const Part& part() const { return m_part; }
    // The root track's tag, once it is known.
    const QString& rootTag() const { return m_rootTag; }

    // What the document read as, once next() has returned false.
    Shape shape()
    {
        m_shape.whole = !m_fault && m_stream.whole() && m_projectKnown && m_shape.hasRoot;
        return m_shape;
    }

private:
    bool fail()
    {
        m_fault = true;
        return false;
    }

    bool startElement(const QXmlStreamReader& xml)
    {
        if (!plainNames(xml))
            return fail();
        bool fault = false;
        Frame frame;
        Frame* parent = m_frames.isEmpty() ? nullptr : &m_frames.last();
        frame.ordinal = parent ? parent->children++ : 0;
        m_firstProperties = parent && !parent->sawProperties && isProperties(xml);
        if (m_firstProperties)
            parent->sawProperties = true;
        switch (parent ? parent->role : Role::Inside) {
        case Role::Inside:
            frame.role = parent ? Role::Inside : Role::Document;
            break;
        case Role::Document:
            frame.role = Role::Project;
            fault = frame.ordinal > 0;
            break;
        case Role::Project:
            if (frame.ordinal == 0) {
                frame.role = Role::ProjectProperties;
                fault = !m_firstProperties || attribute(xml, kClassNameAttribute) != QLatin1String(kProjectClass);
                m_projectKnown = !fault;
            } else {
                frame.role = Role::ProjectChild;
                m_childTag = xml.qualifiedName().toString();
            }
            break;
        case Role::ProjectChild:
            if (m_firstProperties && !m_shape.hasRoot
                && attribute(xml, kClassNameAttribute) == QLatin1String(kTrackClass)) {
                // The model takes the project's first track as its root.
                fault = parent->early || attribute(xml, kNameAttribute) != QLatin1String(kRootTrackName);
                parent->role = Role::Root;
                m_becameRoot = true;
                m_shape.hasRoot = !fault;
                m_shape.rootOrdinal = parent->ordinal;
                // Its first child element is these properties: the tag
                // read last of the project's children is its own.
                m_rootTag = m_childTag;
                frame.role = Role::RootProperties;
            } else {
                parent->early = parent->early || !parent->sawProperties;
                frame.role = Role::Inside;
            }
            break;
        case Role::Root:
            frame.role = m_firstProperties ? Role::RootProperties : Role::Part;
            if (frame.role == Role::Part) {
                m_part = Part();
                m_part.ordinal = frame.ordinal;
                // Tracks are written in one form of tag: the root's.
                m_part.folderForm = xml.attributes().isEmpty() && xml.qualifiedName() == m_rootTag;
            }
            break;
        case Role::Part:
            if (m_firstProperties) {
                frame.role = Role::PartProperties;
                m_part.className = attribute(xml, kClassNameAttribute);
                m_part.owner = attribute(xml, kOwnerAttribute);
                m_part.ownerId = idOf(attribute(xml, kOwnerIdAttribute));
                m_part.kind = integerOf(attribute(xml, kTrackType));
                if (m_part.folderForm)
                    takeFolderForm(xml, &m_part);
            } else {
                m_part.folderForm = false;
                frame.role = Role::Inside;
            }
            break;
        case Role::PartProperties:
            m_part.folderForm = false;
            frame.role = Role::Inside;
            break;
        case Role::ProjectProperties:
        case Role::RootProperties:
            frame.role = Role::Inside;
            break;
        }
        m_frames.append(frame);
        return fault ? fail() : true;
    }

    ZuNodeDocumentCheck m_tagsOn{true, QString()};
    ZuNodeDocumentCheck m_tagsOff;
    DocumentStream m_stream;
    QVector<Frame> m_frames;
    Frame m_ended;
    Shape m_shape;
    Part m_part;
    // The tag of the project's child element read last, and the root
    // track's.
    QString m_childTag;
    QString m_rootTag;
    int m_startTags = 0;
    bool m_projectKnown = false;
    bool m_fault = false;
    bool m_firstProperties = false;
    bool m_becameRoot = false;
};

Shape scan(const QByteArray& bytes)
{
    if (!ZuNodeDocumentCheck::scanText(bytes, nullptr))
        return Shape();
    ShapeReader reader(bytes);
    while (reader.next()) {
    }
    return reader.shape();
}

// Copies the reader's token as it is.
void copyToken(const QXmlStreamReader& xml, QXmlStreamWriter& out)
{
    switch (xml.tokenType()) {
    case QXmlStreamReader::StartElement: {
        out.writeStartElement(xml.qualifiedName().toString());
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute& attribute : attributes)
            out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        break;
    }
    case QXmlStreamReader::EndElement:
        out.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (xml.isCDATA())
            out.writeCDATA(xml.text().toString());
        else
            ZuNodeFormat::writeText(out, xml.text().toString());
        break;
    case QXmlStreamReader::Comment:
        out.writeComment(xml.text().toString());
        break;
    case QXmlStreamReader::ProcessingInstruction:
        out.writeProcessingInstruction(xml.processingInstructionTarget().toString(),
                                       xml.processingInstructionData().toString());
        break;
    default:
        break;
    }
}

// A start element with some of its attributes given new values.
void copyStartElement(const QXmlStreamReader& xml, const QVector<QPair<QString, QString>>& values,
                      QXmlStreamWriter& out)
{
    out.writeStartElement(xml.qualifiedName().toString());
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = attribute.qualifiedName().toString();
        const bool replaced = std::any_of(values.cbegin(), values.cend(),
                                          [&](const QPair<QString, QString>& value) { return value.first == name; });
        if (!replaced)
            out.writeAttribute(name, attribute.value().toString());
    }
    for (const auto& value : values)
        out.writeAttribute(value.first, value.second);
}

// The line break and indentation the client prints before an element of
// that depth (the document element at 1).
void indent(int depth, QXmlStreamWriter& out)
{
    out.writeCharacters(QLatin1Char('\n') + QString(depth - 1, QLatin1Char(' ')));
}

// A writer into bytes that can be cut back to an earlier length where no
// element is open since (the stream writer holds nothing back once an
// element is closed or text follows it).
class Output
{
public:
    Output()
    {
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setDevice(&m_buffer);
    }
    QXmlStreamWriter& writer() { return m_writer; }
    qint64 length() const { return m_buffer.pos(); }
    // Closes the writer's open elements down to the given count, then cuts
    // what was written from the length on.
    void cut(qint64 length, int open = 0)
    {
        for (int i = 0; i < open; ++i)
            m_writer.writeEndElement();
        m_bytes.truncate(int(length));
        m_buffer.seek(length);
    }
    void append(const QByteArray& bytes) { m_buffer.write(bytes); }
    const QByteArray& bytes() const { return m_bytes; }
    bool failed() const { return m_writer.hasError(); }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QXmlStreamWriter m_writer;
};

// The stored document read once: its shape, and the parts of other current
// members copied whole as they are read, folders apart from the others. A
// part holding an element over the attribute cap (its attributes past the
// cap cut from the text before it is read) is unreadable: it is not
// copied, and its member counts as held.
class StoredParts
{
public:
    QByteArray folders;
    QByteArray others;
    QSet<QString> unreadableOwners;

    Shape read(const QByteArray& text, const QSet<int>& wideTags, const CloudDocumentMerge::Write& write,
               const QHash<QString, qint64>& people)
    {
        const QString& owner = write.project.ownerName;
        ShapeReader reader(text);
        Output part;
        // The depth of the part being copied, 0 outside one.
        int partDepth = 0;
        bool copying = false;
        bool unreadable = false;
        while (reader.next()) {
            const QXmlStreamReader& xml = reader.xml();
            const QVector<Frame>& frames = reader.frames();
            if (xml.isStartElement()) {
                if (frames.last().role == Role::Part) {
                    partDepth = frames.size();
                    copying = true;
                    unreadable = false;
                    part.cut(0);
                    indent(partDepth, part.writer());
                }
                if (partDepth > 0 && wideTags.contains(reader.startTags() - 1))
                    unreadable = true;
                if (!copying)
                    continue;
                if (reader.firstProperties() && frames.size() == partDepth + 1) {
                    const Part& read = reader.part();
                    const QString partOwner = ownerOf(read, owner);
                    copying = read.isTrack() && partOwner != write.writer && people.contains(partOwner);
                    if (!copying)
                        part.cut(0, 1);
                    // A track of nobody is the project owner's.
                    if (copying && read.owner.isEmpty())
                        copyStartElement(xml, {{kOwnerAttribute, owner}}, part.writer());
                    else if (copying)
                        copyToken(xml, part.writer());
                } else {
                    copyToken(xml, part.writer());
                }
            } else if (xml.isEndElement()) {
                if (copying)
                    part.writer().writeEndElement();
                if (frames.size() + 1 == partDepth) {
                    const Part& read = reader.part();
                    if (unreadable) {
                        if (read.isTrack())
                            unreadableOwners.insert(ownerOf(read, owner));
                    } else if (copying && read.isTrack()) {
                        (read.isFolder() ? folders : others) += part.bytes();
                    }
                    partDepth = 0;
                    copying = false;
                }
            } else if (copying) {
                copyToken(xml, part.writer());
            }
        }
        Shape shape = reader.shape();
        // Parts held back from the merge (only ever for a wide element) are
        // no parts of the stored version.
        if (!wideTags.isEmpty())
            shape.whole = false;
        return shape;
    }
};

// Writes the merged document while it reads the upload: the upload with its
// parts that stay and the project's identity and day, then the stored parts
// that stay, folders first. A part of the upload is written as it is read
// and cut again once it turns out to go.
class MergeWriter
{
public:
    MergeWriter(const CloudDocumentMerge::Write& write, const QHash<QString, qint64>& people, QSet<QString>& held,
                bool salvaged)
        : m_write(write)
        , m_people(people)
        , m_held(held)
        , m_salvaged(salvaged)
    {
    }

    // The stored parts that come over.
    const StoredParts* stored = nullptr;

    // The merged text; false when the upload did not read as a project
    // document to its end.
    bool write(const QByteArray& upload, QByteArray* merged)
    {
        ShapeReader reader(upload);
        QXmlStreamWriter& out = m_out.writer();
        while (reader.next()) {
            const QXmlStreamReader& xml = reader.xml();
            QVector<Frame>& frames = reader.frames();
            if (xml.isStartElement()) {
                const int depth = frames.size() - 1;
                Frame& frame = frames.last();
                Frame* parent = depth > 0 ? &frames[depth - 1] : nullptr;
                if (m_candidate > 0 && depth == m_candidate) {
                    // The element of the project decided: the root track
                    // keeps no blanks of its own.
                    replayPending(reader.becameRoot());
                    m_candidate = 0;
                }
                if (frame.role == Role::ProjectChild && reader.rootOpen())
                    m_candidate = frames.size();
                if (m_skipFrom > 0)
                    continue;
                if (frame.role == Role::Part) {
                    m_partFrom = m_out.length();
                    m_partDepth = frames.size();
                    m_partTentative = false;
                    m_freshDepth = 0;
                }
                if (parent && parent->role == Role::Root)
                    indent(depth + 1, out);
                if (frame.role == Role::ProjectProperties) {
                    copyStartElement(xml, identity(), out);
                } else if (reader.firstProperties()) {
                    const Frame* grand = depth >= 2 ? &frames.at(depth - 2) : nullptr;
                    const bool listed = parent->role == Role::Part
                                        || (parent->role == Role::Inside && grand && grand->visibleTrack);
                    parent->visibleTrack = listed && attribute(xml, kClassNameAttribute) == QLatin1String(kTrackClass)
                                           && (integerOf(attribute(xml, kTrackType)) & kAllTrackTypes) != 0;
                    // A track of nobody in the writer's part is the writer's.
                    if (parent->visibleTrack && attribute(xml, kOwnerAttribute).isEmpty())
                        copyStartElement(xml, {{kOwnerAttribute, m_write.writer}}, out);
                    else
                        copyToken(xml, out);
                    if (parent->role == Role::Part && !takesPart(reader.part()))
                        dropPart(depth);
                    else if (parent->role == Role::Part && m_partTentative)
                        startFresh(reader);
                } else {
                    copyToken(xml, out);
                }
            } else if (xml.isEndElement()) {
                const int depth = frames.size() + 1;
                if (m_candidate == depth) {
                    replayPending(false);
                    m_candidate = 0;
                }
                if (m_skipFrom > 0) {
                    if (depth == m_skipFrom)
                        m_skipFrom = 0;
                    continue;
                }
                if (reader.ended().role == Role::Root) {
                    m_out.append(stored ? stored->folders : QByteArray());
                    m_out.append(stored ? stored->others : QByteArray());
                    indent(depth, out);
                }
                if (depth == m_freshDepth) {
                    indent(depth, out);
                    m_freshDepth = 0;
                }
                out.writeEndElement();
                if (depth == m_partDepth) {
                    m_partDepth = 0;
                    const Part& part = reader.part();
                    if (m_partTentative && !part.folderForm)
                        m_out.cut(m_partFrom);
                    else if (m_partTentative)
                        m_held.insert(ownerOf(reader.part(), m_write.project.ownerName));
                }
            } else if (m_candidate > 0 && frames.size() == m_candidate) {
                m_pending.append(Token::of(xml));
            } else if (m_skipFrom == 0 && m_freshDepth == 0 && !frames.isEmpty()
                       && !(frames.last().role == Role::Root && xml.isWhitespace())) {
                copyToken(xml, out);
            }
        }
        if (!reader.shape().whole || m_out.failed())
            return false;
        *merged = m_out.bytes();
        return true;
    }

private:
    // A token of an element that may still become the root track.
    struct Token
    {
        QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
        bool cdata = false;
        bool blank = false;
        QString text;
        QString target;

        static Token of(const QXmlStreamReader& xml)
        {
            Token token;
            token.type = xml.tokenType();
            token.cdata = xml.isCDATA();
            token.blank = xml.isWhitespace();
            token.text = (token.type == QXmlStreamReader::ProcessingInstruction ? xml.processingInstructionData()
                                                                                 : xml.text())
                             .toString();
            token.target = xml.processingInstructionTarget().toString();
            return token;
        }
    };

    void replayPending(bool root)
    {
        QXmlStreamWriter& out = m_out.writer();
        for (const Token& token : qAsConst(m_pending)) {
            if (root && token.blank)
                continue;
            if (token.type == QXmlStreamReader::Comment)
                out.writeComment(token.text);
            else if (token.type == QXmlStreamReader::ProcessingInstruction)
                out.writeProcessingInstruction(token.target, token.text);
            else if (token.cdata)
                out.writeCDATA(token.text);
            else
                ZuNodeFormat::writeText(out, token.text);
        }
        m_pending.clear();
    }

    // Whether the part stays, as far as its properties tell; the member's
    // empty folder, once, where the stored version holds nothing of that
    // member yet and only as the client writes one, stays only if it ends
    // empty and in that form.
    bool takesPart(const Part& part)
    {
        if (!part.isTrack())
            return true;
        const QString& owner = m_write.project.ownerName;
        const QString partOwner = ownerOf(part, owner);
        const bool writers = partOwner == m_write.writer;
        const bool newFolder = !m_salvaged && part.owner == partOwner && m_people.contains(partOwner)
                               && !m_held.contains(partOwner) && part.isFolder() && part.folderForm
                               && part.ownerId == quint64(m_people.value(partOwner))
                               && (!part.ownerFolder || partOwner == owner);
        if (writers && newFolder)
            m_held.insert(partOwner);
        m_partTentative = newFolder && !writers;
        return writers || newFolder;
    }

    // Writes another member's new folder again as the client indents it,
    // its properties element the last one open, and leaves out the
    // upload's blanks in it from here on. In the client's form the folder's
    // tag is the root track's and carries no attributes.
    void startFresh(const ShapeReader& reader)
    {
        QXmlStreamWriter& out = m_out.writer();
        m_out.cut(m_partFrom, 2);
        indent(m_partDepth, out);
        out.writeStartElement(reader.rootTag());
        indent(m_partDepth + 1, out);
        copyToken(reader.xml(), out);
        m_freshDepth = m_partDepth;
    }

    // Cuts the part written so far, its properties element the last one
    // open, and skips the rest of it.
    void dropPart(int depth)
    {
        m_out.cut(m_partFrom, depth + 2 - m_partDepth);
        m_skipFrom = depth;
        m_partDepth = 0;
        m_partTentative = false;
    }

    // The project's identity as the service holds it, and the day.
    QVector<QPair<QString, QString>> identity() const
    {
        const CloudDocumentMerge::Project& project = m_write.project;
        return {{kOwnerAttribute, project.ownerName},
                {kOwnerIdAttribute, QString::number(project.ownerId)},
                {kNameAttribute, project.name},
                {kProjectIdName, QString::number(project.id)},
                {kModificationDate, m_write.today.toString(QLatin1String(kModificationDateFormat))}};
    }

    const CloudDocumentMerge::Write& m_write;
    const QHash<QString, qint64>& m_people;
    QSet<QString>& m_held;
    bool m_salvaged;
    Output m_out;
    // The depth of an element of the project that may become the root
    // track, while its first child element is to come, and its tokens.
    int m_candidate = 0;
    QVector<Token> m_pending;
    // The part being written: where it starts, its depth, and whether it
    // stays only if it ends empty.
    qint64 m_partFrom = 0;
    int m_partDepth = 0;
    bool m_partTentative = false;
    // The depth of a part that goes, while it is read.
    int m_skipFrom = 0;
    // The depth of another member's new folder, while it is written.
    int m_freshDepth = 0;
};

// The stored text with the attributes of its wide start tags past the cap
// cut, so it reads in linear time; their places among the start tags.
QByteArray withoutWideAttributes(const QByteArray& text, const QVector<ZuNodeDocumentCheck::WideTag>& wide,
                                 QSet<int>* ordinals)
{
    QByteArray cut;
    cut.reserve(text.size());
    int from = 0;
    for (const ZuNodeDocumentCheck::WideTag& tag : wide) {
        cut.append(text.constData() + from, tag.attributesFrom - from);
        from = tag.attributesTo;
        ordinals->insert(tag.ordinal);
    }
    cut.append(text.constData() + from, text.size() - from);
    return cut;
}

} // namespace

bool CloudDocumentMerge::isProjectDocument(const QByteArray& text)
{
    return scan(text).whole;
}

bool CloudDocumentMerge::merge(const QByteArray& upload, const QByteArray* stored, const Write& write,
                               QByteArray* merged, Stored* read)
{
    // An upload is read once as it is written; the bytes before that.
    if (!ZuNodeDocumentCheck::scanText(upload, nullptr))
        return false;
    QHash<QString, qint64> people;
    for (const Person& person : write.people)
        people.insert(person.name, person.id);
    if (!people.contains(write.writer))
        return false;

    // The stored document read once, its other members' parts copied. A
    // stored version written before the attribute cap may hold an element
    // over it: the part holding it is unreadable, as in a salvage.
    Shape theirs;
    StoredParts parts;
    Stored kind = Stored::None;
    if (stored) {
        QVector<ZuNodeDocumentCheck::WideTag> wide;
        if (ZuNodeDocumentCheck::scanText(*stored, nullptr, &wide)) {
            QSet<int> wideTags;
            const QByteArray cut = wide.isEmpty() ? QByteArray() : withoutWideAttributes(*stored, wide, &wideTags);
            theirs = parts.read(wide.isEmpty() ? *stored : cut, wideTags, write, people);
        }
        kind = theirs.whole ? Stored::Whole : Stored::Salvaged;
    }
    if (read)
        *read = kind;

    const QString& owner = write.project.ownerName;
    // Members the stored version holds a part of; after a salvage every
    // member counts as held, so the upload brings no one else's folder.
    QSet<QString> held = parts.unreadableOwners;
    for (const Part& part : qAsConst(theirs.parts))
        held.insert(ownerOf(part, owner));

    MergeWriter writer(write, people, held, kind == Stored::Salvaged);
    writer.stored = &parts;
    if (!writer.write(upload, merged))
        return false;
    // What is stored must read whole at the next write, and in the clients.
    return scan(*merged).whole;
}
