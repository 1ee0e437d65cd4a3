#include "clouddocumentmerge.h"

#include "framework/zunodedocumentcheck.h"
#include "framework/zunodeformat.h"
#include "media/zumediaprojectformat.h"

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
enum class FolderValue { Fixed, Member, MemberId, Number, OwnerFolderFlag };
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
    {ZuNodeFormat::kOwnerIdAttribute, FolderValue::MemberId, nullptr},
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
    // Nothing below it but its properties element, which holds no element.
    bool empty = true;
    // Exactly the form the client writes for a new member folder, the
    // member's name, her id and the owner-folder flag aside: no attribute
    // on the element, the properties' attributes those of the form, blanks
    // at most around the properties, nothing inside them.
    bool folderForm = false;
    // Its name is its owner's.
    bool namedAsOwner = false;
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
            case FolderValue::MemberId:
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
    part->namedAsOwner = attributes.value(kNameAttribute) == attributes.value(kOwnerAttribute);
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
    // A project child's tag, which a member folder's repeats.
    QString tag;
};

// Reads the document as a project document: plain XML, the root holding one
// element, the project with its properties first and its first track the
// root track "Root" with its properties first, nested within the reader's
// limits in both forms of element tags.
Shape scan(const QByteArray& bytes)
{
    Shape shape;
    ZuNodeDocumentCheck tagsOn(true, QString());
    ZuNodeDocumentCheck tagsOff(false, topTagOf(bytes));
    DocumentStream stream(bytes);
    QVector<Frame> frames;
    Part part;
    QString rootTag;
    bool projectKnown = false;
    bool fault = false;
    while (!fault && stream.next()) {
        const QXmlStreamReader& xml = stream.xml();
        if (!tagsOn.take(xml) || !tagsOff.take(xml)) {
            fault = true;
            break;
        }
        switch (xml.tokenType()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            fault = true;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction: {
            const bool blank = xml.tokenType() == QXmlStreamReader::Characters && !xml.isCDATA() && xml.isWhitespace();
            // The root holds its one element and blanks around it.
            fault = frames.size() == 1 && !blank;
            // A new member folder holds blanks around its properties and
            // nothing inside them.
            const Role role = frames.isEmpty() ? Role::Inside : frames.last().role;
            if ((role == Role::Part && !blank) || role == Role::PartProperties)
                part.folderForm = false;
            break;
        }
        case QXmlStreamReader::StartElement: {
            if (!plainNames(xml)) {
                fault = true;
                break;
            }
            Frame frame;
            Frame* parent = frames.isEmpty() ? nullptr : &frames.last();
            frame.ordinal = parent ? parent->children++ : 0;
            const bool firstProperties = parent && !parent->sawProperties && isProperties(xml);
            if (firstProperties)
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
                    fault = !firstProperties || attribute(xml, kClassNameAttribute) != QLatin1String(kProjectClass);
                    projectKnown = !fault;
                } else {
                    frame.role = Role::ProjectChild;
                    frame.tag = xml.qualifiedName().toString();
                }
                break;
            case Role::ProjectChild:
                if (firstProperties && !shape.hasRoot
                    && attribute(xml, kClassNameAttribute) == QLatin1String(kTrackClass)) {
                    // The model takes the project's first track as its root.
                    fault = parent->early || attribute(xml, kNameAttribute) != QLatin1String(kRootTrackName);
                    parent->role = Role::Root;
                    shape.hasRoot = !fault;
                    shape.rootOrdinal = parent->ordinal;
                    rootTag = parent->tag;
                    frame.role = Role::RootProperties;
                } else {
                    parent->early = parent->early || !parent->sawProperties;
                    frame.role = Role::Inside;
                }
                break;
            case Role::Root:
                frame.role = firstProperties ? Role::RootProperties : Role::Part;
                if (frame.role == Role::Part) {
                    part = Part();
                    part.ordinal = frame.ordinal;
                    // Tracks are written in one form of tag: the root's.
                    part.folderForm = xml.attributes().isEmpty() && xml.qualifiedName() == rootTag;
                }
                break;
            case Role::Part:
                if (firstProperties) {
                    frame.role = Role::PartProperties;
                    part.className = attribute(xml, kClassNameAttribute);
                    part.owner = attribute(xml, kOwnerAttribute);
                    part.ownerId = idOf(attribute(xml, kOwnerIdAttribute));
                    part.kind = integerOf(attribute(xml, kTrackType));
                    if (part.folderForm)
                        takeFolderForm(xml, &part);
                } else {
                    part.empty = false;
                    part.folderForm = false;
                    frame.role = Role::Inside;
                }
                break;
            case Role::PartProperties:
                part.empty = false;
                part.folderForm = false;
                frame.role = Role::Inside;
                break;
            case Role::ProjectProperties:
            case Role::RootProperties:
                frame.role = Role::Inside;
                break;
            }
            frames.append(frame);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (frames.last().role == Role::Part && part.isTrack())
                shape.parts.append(part);
            frames.removeLast();
            break;
        default:
            break;
        }
    }
    shape.whole = !fault && stream.whole() && projectKnown && shape.hasRoot;
    return shape;
}

// Copies the reader's token as it is.
void copyToken(const QXmlStreamReader& xml, QXmlStreamWriter& out)
{
    switch (xml.tokenType()) {
    case QXmlStreamReader::StartElement:
        out.writeStartElement(xml.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            out.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        break;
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

// Writes the merged document: the upload with its parts that stay and the
// project's identity and day, then the stored parts that stay, folders
// first.
class MergeWriter
{
public:
    explicit MergeWriter(const CloudDocumentMerge::Write& write)
        : m_write(write)
    {
    }

    // Parts of the upload that go, by ordinal.
    QSet<int> dropped;
    // New folders of others the upload brings, written with the client's
    // blanks rather than the upload's.
    QSet<int> fresh;
    // The stored document, its root track and its parts that come over.
    const QByteArray* stored = nullptr;
    int storedRoot = -1;
    QVector<Part> storedParts;

    // The merged text; false when the upload did not read to its end.
    bool write(const QByteArray& upload, int rootOrdinal, QByteArray* merged)
    {
        DocumentStream stream(upload);
        QVector<Frame> frames;
        int skipping = 0;
        // The depth of the new folder being written, 0 outside one.
        int freshDepth = 0;
        while (stream.next()) {
            const QXmlStreamReader& xml = stream.xml();
            if (skipping > 0) {
                skipping += xml.isStartElement() ? 1 : xml.isEndElement() ? -1 : 0;
                continue;
            }
            const int depth = frames.size();
            if (xml.isStartElement()) {
                Frame* parent = frames.isEmpty() ? nullptr : &frames.last();
                Frame frame;
                frame.ordinal = parent ? parent->children++ : 0;
                frame.role = roleOf(parent, frame.ordinal, rootOrdinal);
                if (frame.role == Role::Part && dropped.contains(frame.ordinal)) {
                    skipping = 1;
                    continue;
                }
                if ((parent && parent->role == Role::Root) || freshDepth > 0)
                    indent(depth + 1);
                if (frame.role == Role::Part && fresh.contains(frame.ordinal))
                    freshDepth = depth + 1;
                if (frame.role == Role::ProjectProperties) {
                    copyStartElement(xml, identity());
                } else if (parent && !parent->sawProperties && isProperties(xml)) {
                    parent->sawProperties = true;
                    const Frame* grand = depth >= 2 ? &frames.at(depth - 2) : nullptr;
                    const bool listed = parent->role == Role::Part
                                        || (parent->role == Role::Inside && grand && grand->visibleTrack);
                    parent->visibleTrack = listed && attribute(xml, kClassNameAttribute) == QLatin1String(kTrackClass)
                                           && (integerOf(attribute(xml, kTrackType)) & kAllTrackTypes) != 0;
                    // A track of nobody in the writer's part is the writer's.
                    if (parent->visibleTrack && attribute(xml, kOwnerAttribute).isEmpty())
                        copyStartElement(xml, {{kOwnerAttribute, m_write.writer}});
                    else
                        copyToken(xml, m_writer);
                } else {
                    copyToken(xml, m_writer);
                }
                frames.append(frame);
            } else if (xml.isEndElement()) {
                if (frames.last().role == Role::Root) {
                    for (const bool folders : {true, false})
                        copyStoredParts(folders);
                    indent(depth);
                }
                if (depth == freshDepth) {
                    indent(depth);
                    freshDepth = 0;
                }
                m_writer.writeEndElement();
                frames.removeLast();
            } else if (depth > 0 && !(frames.last().role == Role::Root && xml.isWhitespace()) && freshDepth == 0) {
                copyToken(xml, m_writer);
            }
        }
        if (!stream.whole() || m_writer.hasError())
            return false;
        *merged = m_text;
        return true;
    }

private:
    static Role roleOf(const Frame* parent, int ordinal, int rootOrdinal)
    {
        if (!parent)
            return Role::Document;
        switch (parent->role) {
        case Role::Document:
            return Role::Project;
        case Role::Project:
            return ordinal == 0 ? Role::ProjectProperties : ordinal == rootOrdinal ? Role::Root : Role::ProjectChild;
        case Role::Root:
            return ordinal == 0 ? Role::RootProperties : Role::Part;
        default:
            return Role::Inside;
        }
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

    // A start element with some of its attributes given new values.
    void copyStartElement(const QXmlStreamReader& xml, const QVector<QPair<QString, QString>>& values)
    {
        m_writer.writeStartElement(xml.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            const QString name = attribute.qualifiedName().toString();
            const bool replaced = std::any_of(values.cbegin(), values.cend(),
                                              [&](const QPair<QString, QString>& value) { return value.first == name; });
            if (!replaced)
                m_writer.writeAttribute(name, attribute.value().toString());
        }
        for (const auto& value : values)
            m_writer.writeAttribute(value.first, value.second);
    }

    // The line break and indentation the client prints before an element
    // of that depth (the document element at 1).
    void indent(int depth) { m_writer.writeCharacters(QLatin1Char('\n') + QString(depth - 1, QLatin1Char(' '))); }

    // Copies the stored parts of one sort whole; a part of nobody gets the
    // project owner's name at its top.
    void copyStoredParts(bool folders)
    {
        QSet<int> wanted;
        QSet<int> unowned;
        for (const Part& part : qAsConst(storedParts)) {
            if (part.isFolder() == folders)
                wanted.insert(part.ordinal);
            if (part.owner.isEmpty())
                unowned.insert(part.ordinal);
        }
        if (wanted.isEmpty())
            return;
        DocumentStream stream(*stored);
        QVector<Frame> frames;
        int copying = 0;
        bool claim = false;
        int copied = 0;
        while (copied < wanted.size() && stream.next()) {
            const QXmlStreamReader& xml = stream.xml();
            if (copying > 0) {
                if (xml.isStartElement()) {
                    ++copying;
                    if (copying == 2 && claim && isProperties(xml)) {
                        claim = false;
                        copyStartElement(xml, {{kOwnerAttribute, m_write.project.ownerName}});
                    } else {
                        copyToken(xml, m_writer);
                    }
                } else if (xml.isEndElement()) {
                    m_writer.writeEndElement();
                    copied += --copying == 0 ? 1 : 0;
                } else {
                    copyToken(xml, m_writer);
                }
                continue;
            }
            if (xml.isStartElement()) {
                Frame* parent = frames.isEmpty() ? nullptr : &frames.last();
                Frame frame;
                frame.ordinal = parent ? parent->children++ : 0;
                frame.role = roleOf(parent, frame.ordinal, storedRoot);
                if (frame.role == Role::Part && wanted.contains(frame.ordinal)) {
                    indent(frames.size() + 1);
                    copyToken(xml, m_writer);
                    copying = 1;
                    claim = unowned.contains(frame.ordinal);
                    continue;
                }
                frames.append(frame);
            } else if (xml.isEndElement()) {
                frames.removeLast();
            }
        }
    }

    const CloudDocumentMerge::Write& m_write;
    QByteArray m_text;
    QXmlStreamWriter m_writer{&m_text};
};

} // namespace

bool CloudDocumentMerge::isProjectDocument(const QByteArray& text)
{
    return scan(text).whole;
}

bool CloudDocumentMerge::merge(const QByteArray& upload, const QByteArray* stored, const Write& write,
                               QByteArray* merged, Stored* read)
{
    const Shape mine = scan(upload);
    if (!mine.whole)
        return false;
    Shape theirs;
    Stored kind = Stored::None;
    if (stored) {
        theirs = scan(*stored);
        kind = theirs.whole ? Stored::Whole : Stored::Salvaged;
    }
    if (read)
        *read = kind;

    QHash<QString, qint64> people;
    for (const Person& person : write.people)
        people.insert(person.name, person.id);
    if (!people.contains(write.writer))
        return false;
    const QString& owner = write.project.ownerName;
    // Members the stored version holds a part of; after a salvage every
    // member counts as held, so the upload brings no one else's folder.
    QSet<QString> held;
    for (const Part& part : qAsConst(theirs.parts))
        held.insert(ownerOf(part, owner));

    MergeWriter writer(write);
    for (const Part& part : mine.parts) {
        const QString partOwner = ownerOf(part, owner);
        const bool writers = partOwner == write.writer;
        // The member's empty folder, once, where the stored version holds
        // nothing of that member yet, and only as the client writes one.
        const bool newFolder = kind != Stored::Salvaged && part.owner == partOwner && people.contains(partOwner)
                               && !held.contains(partOwner) && part.isFolder() && part.empty && part.folderForm
                               && part.namedAsOwner && part.ownerId == quint64(people.value(partOwner))
                               && (!part.ownerFolder || partOwner == owner);
        if (!writers && !newFolder)
            writer.dropped.insert(part.ordinal);
        if (newFolder) {
            held.insert(partOwner);
            if (!writers)
                writer.fresh.insert(part.ordinal);
        }
    }
    for (const Part& part : qAsConst(theirs.parts)) {
        const QString partOwner = ownerOf(part, owner);
        if (partOwner != write.writer && people.contains(partOwner))
            writer.storedParts.append(part);
    }
    writer.stored = stored;
    writer.storedRoot = theirs.rootOrdinal;
    if (!writer.write(upload, mine.rootOrdinal, merged))
        return false;
    // What is stored must read whole at the next write, and in the clients.
    return scan(*merged).whole;
}
