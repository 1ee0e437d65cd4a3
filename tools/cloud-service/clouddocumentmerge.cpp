#include "clouddocumentmerge.h"

#include "framework/zunodedocument.h"
#include "framework/zunodeformat.h"
#include "media/zumediaprojectformat.h"
#include "media/zumembermerge.h"

#include <QDomDocument>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>
#include <algorithm>

const int CloudDocumentMerge::kMaxElementDepth = ::kMaxElementDepth;

namespace {

using namespace ZuMediaProjectFormat;

QDomElement propertiesOf(const QDomElement& node)
{
    return node.firstChildElement(QLatin1String(ZuNodeFormat::kPropertiesTag));
}

QString classOf(const QDomElement& node)
{
    return propertiesOf(node).attribute(QLatin1String(ZuNodeFormat::kClassNameAttribute));
}

QString ownerOf(const QDomElement& node)
{
    return propertiesOf(node).attribute(QLatin1String(ZuNodeFormat::kOwnerAttribute));
}

int trackTypeOf(const QDomElement& track)
{
    return propertiesOf(track).attribute(QLatin1String(kTrackTypeAttribute)).toInt();
}

// The node elements of one class directly below a node element, in order.
QList<QDomElement> childNodes(const QDomElement& node, const char* className)
{
    QList<QDomElement> found;
    for (QDomElement child = node.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (classOf(child) == QLatin1String(className))
            found.append(child);
    }
    return found;
}

// The tracks of some kind directly below a track, in order: a track of no
// kind is nobody's part.
QList<QDomElement> subTracks(const QDomElement& track)
{
    QList<QDomElement> found;
    for (const QDomElement& child : childNodes(track, kTrackClass)) {
        if (trackTypeOf(child) & kAllTrackTypes)
            found.append(child);
    }
    return found;
}

// Whether the text is a plain XML document no deeper than the limit: no
// document type declaration (and so no entities), nothing malformed.
bool plainDocument(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement:
            if (++depth > CloudDocumentMerge::kMaxElementDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !xml.hasError();
}

// Whether the name is one every XML reader takes: the stream reader lets
// some through (an "@" among them) that the document reader refuses, and a
// salvaged name must read back. Names of project documents are ASCII.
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

// A day of the project's modification date; invalid when missing or unread.
QDate modificationDay(const QDomElement& project)
{
    return QDate::fromString(propertiesOf(project).attribute(QLatin1String(kModificationDateAttribute)),
                             QLatin1String(kModificationDateFormat));
}

// A project document as the client reads it: the top node a media project,
// its first track the root track "Root".
struct ProjectDocument
{
    QDomDocument document;
    QDomElement project;
    QDomElement root;

    bool read(const QByteArray& bytes)
    {
        if (bytes.isEmpty() || !plainDocument(bytes) || !document.setContent(bytes))
            return false;
        return findRoot();
    }

    // What a damaged document holds before its first fault: the elements
    // read whole, less the top-level track that was being read there.
    // Nothing after the fault, no document type, nothing deeper than the
    // limit.
    void salvage(const QByteArray& bytes)
    {
        document = QDomDocument();
        QXmlStreamReader xml(bytes);
        xml.setNamespaceProcessing(false);
        QVector<QDomElement> open;
        bool fault = false;
        while (!fault && !xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (open.size() >= CloudDocumentMerge::kMaxElementDepth
                    || (open.isEmpty() && !document.documentElement().isNull()) || !plainNames(xml)) {
                    fault = true;
                    break;
                }
                QDomElement element = document.createElement(xml.qualifiedName().toString());
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
                if (open.isEmpty())
                    document.appendChild(element);
                else
                    open.last().appendChild(element);
                open.append(element);
                break;
            }
            case QXmlStreamReader::EndElement:
                open.removeLast();
                break;
            case QXmlStreamReader::Characters:
                if (!open.isEmpty())
                    open.last().appendChild(document.createTextNode(xml.text().toString()));
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::Invalid:
                fault = true;
                break;
            default:
                break;
            }
        }
        if (!findRoot()) {
            project.clear();
            root.clear();
            return;
        }
        // The open elements were cut short; of the root's tracks only the
        // one being read is.
        const int rootAt = open.indexOf(root);
        if (rootAt >= 0 && rootAt + 1 < open.size())
            root.removeChild(open.at(rootAt + 1));
    }

    bool findRoot()
    {
        project = document.documentElement().firstChildElement();
        if (classOf(project) != QLatin1String(kProjectClass))
            return false;
        const QList<QDomElement> tracks = childNodes(project, kTrackClass);
        if (tracks.isEmpty()
            || propertiesOf(tracks.first()).attribute(QLatin1String(ZuNodeFormat::kNameAttribute))
                != QLatin1String(kRootTrackName))
            return false;
        root = tracks.first();
        return true;
    }

    // The root's own tracks; none without a root.
    QList<QDomElement> tracks() const { return root.isNull() ? QList<QDomElement>() : subTracks(root); }
};

// The upload's elements and the stored document's, as the member merge
// sees them. A stored track of nobody is the writer's, as the upload's
// are, so it is taken from the upload only. A member's track of the upload
// stays where the stored document holds no part of that member (unless
// that document was salvaged: then only what it held counts).
class DocumentCopies
{
public:
    using Track = QDomElement;

    DocumentCopies(ProjectDocument& mine, const ProjectDocument& theirs, const QStringList& members,
                   bool keepUnheldParts)
        : m_mine(mine)
        , m_theirs(theirs)
    {
        if (!keepUnheldParts)
            return;
        QSet<QString> held;
        for (const QDomElement& track : theirs.tracks())
            held.insert(::ownerOf(track));
        for (const QString& member : members) {
            if (!held.contains(member))
                m_unheld.insert(member);
        }
    }
    QDateTime modificationDate(bool mine) const
    {
        return QDateTime(modificationDay((mine ? m_mine : m_theirs).project), QTime(0, 0), Qt::UTC);
    }
    // The merge's own choice of the day is replaced by the later one.
    void setModificationDate(const QDateTime&) {}
    QList<Track> allTracks() const
    {
        QList<Track> found;
        collect(m_mine.root, found);
        return found;
    }
    QList<Track> tracks(bool mine) const
    {
        if (mine)
            return m_mine.tracks();
        QList<Track> owned;
        for (const QDomElement& track : m_theirs.tracks()) {
            if (!::ownerOf(track).isEmpty())
                owned.append(track);
        }
        return owned;
    }
    QString ownerOf(Track track) const { return ::ownerOf(track); }
    void setOwner(Track track, const QString& name)
    {
        propertiesOf(track).setAttribute(QLatin1String(ZuNodeFormat::kOwnerAttribute), name);
    }
    bool isFolder(Track track) const { return trackTypeOf(track) == kFolderTrack; }
    void remove(Track track)
    {
        if (!m_unheld.contains(::ownerOf(track)))
            m_mine.root.removeChild(track);
    }
    void copy(Track track) { m_mine.root.appendChild(m_mine.document.importNode(track, true)); }

private:
    // Every track below the parent, at any depth.
    static void collect(const QDomElement& parent, QList<Track>& found)
    {
        for (const QDomElement& track : subTracks(parent)) {
            collect(track, found);
            found.append(track);
        }
    }

    ProjectDocument& m_mine;
    const ProjectDocument& m_theirs;
    QSet<QString> m_unheld;
};

} // namespace

bool CloudDocumentMerge::merge(const QByteArray& upload, const QByteArray* stored, const QString& writer,
                               const QStringList& members, QByteArray* merged, Stored* read)
{
    ProjectDocument mine;
    if (!mine.read(upload))
        return false;
    ProjectDocument theirs;
    Stored kind = Stored::None;
    if (stored) {
        kind = Stored::Whole;
        if (!theirs.read(*stored)) {
            theirs.salvage(*stored);
            kind = Stored::Salvaged;
        }
    }
    if (read)
        *read = kind;
    const QDate mineDay = modificationDay(mine.project);
    const QDate theirDay = modificationDay(theirs.project);

    DocumentCopies copies(mine, theirs, members, kind != Stored::Salvaged);
    ZuMemberMerge::apply(copies, writer);
    // Removed members' parts go, whichever document brought them.
    const QSet<QString> current(members.cbegin(), members.cend());
    for (const QDomElement& track : mine.tracks()) {
        if (!current.contains(::ownerOf(track)))
            mine.root.removeChild(track);
    }
    // The later day of the two, so synchronisations move it on.
    QDate day = mineDay.isValid() && (!theirDay.isValid() || mineDay > theirDay) ? mineDay : theirDay;
    if (!day.isValid())
        day = QDateTime::currentDateTimeUtc().date();
    propertiesOf(mine.project)
        .setAttribute(QLatin1String(kModificationDateAttribute), day.toString(QLatin1String(kModificationDateFormat)));
    const QByteArray text = mine.document.toByteArray(kNodeDocumentIndent);
    // What is stored must read whole at the next write, and in the clients.
    ProjectDocument check;
    if (!check.read(text))
        return false;
    *merged = text;
    return true;
}
