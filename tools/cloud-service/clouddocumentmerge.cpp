#include "clouddocumentmerge.h"

#include "media/zumembermerge.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

constexpr char kPropertiesTag[] = "properties";
constexpr char kClassNameAttribute[] = "className";
constexpr char kNameAttribute[] = "name";
constexpr char kOwnerAttribute[] = "owner";
constexpr char kTrackTypeAttribute[] = "mediaTrackType";
constexpr char kModificationDateAttribute[] = "modificationDate";
constexpr char kModificationDateFormat[] = "yyyyMMdd";
constexpr char kProjectClass[] = "ZuMediaProject";
constexpr char kTrackClass[] = "ZuMediaTrack";
constexpr char kRootTrackName[] = "Root";
constexpr int kFolderTrackType = 16;
// The bits of every track kind: a track of no kind is nobody's part.
constexpr int kAllTrackTypes = 0xFFFFFFF;
constexpr int kDocumentIndent = 1;

QDomElement propertiesOf(const QDomElement& node)
{
    return node.firstChildElement(QLatin1String(kPropertiesTag));
}

QString classOf(const QDomElement& node)
{
    return propertiesOf(node).attribute(QLatin1String(kClassNameAttribute));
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

// The tracks of some kind directly below a track, in order.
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
        project = document.documentElement().firstChildElement();
        if (classOf(project) != QLatin1String(kProjectClass))
            return false;
        const QList<QDomElement> tracks = childNodes(project, kTrackClass);
        if (tracks.isEmpty() || propertiesOf(tracks.first()).attribute(QLatin1String(kNameAttribute))
                                    != QLatin1String(kRootTrackName))
            return false;
        root = tracks.first();
        return true;
    }
};

// The upload's elements and the stored document's, as the member merge sees them.
class DocumentCopies
{
public:
    using Track = QDomElement;

    DocumentCopies(ProjectDocument& mine, const ProjectDocument& theirs)
        : m_mine(mine)
        , m_theirs(theirs)
    {
    }
    QDateTime modificationDate(bool mine) const
    {
        // As the client reads it: none is now.
        const QString text = propertiesOf((mine ? m_mine : m_theirs).project)
                                 .attribute(QLatin1String(kModificationDateAttribute));
        return text.isEmpty() ? QDateTime::currentDateTimeUtc()
                              : QDateTime::fromString(text, QLatin1String(kModificationDateFormat));
    }
    void setModificationDate(const QDateTime& date)
    {
        propertiesOf(m_mine.project)
            .setAttribute(QLatin1String(kModificationDateAttribute), date.toString(QLatin1String(kModificationDateFormat)));
    }
    QList<Track> allTracks() const
    {
        QList<Track> found;
        collect(m_mine.root, found);
        return found;
    }
    QList<Track> tracks(bool mine) const { return subTracks((mine ? m_mine : m_theirs).root); }
    QString ownerOf(Track track) const { return propertiesOf(track).attribute(QLatin1String(kOwnerAttribute)); }
    void setOwner(Track track, const QString& name)
    {
        propertiesOf(track).setAttribute(QLatin1String(kOwnerAttribute), name);
    }
    bool isFolder(Track track) const { return trackTypeOf(track) == kFolderTrackType; }
    void remove(Track track) { m_mine.root.removeChild(track); }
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
};

} // namespace

bool CloudDocumentMerge::merge(const QByteArray& upload, const QByteArray& stored, const QString& userName,
                               QByteArray* merged)
{
    ProjectDocument mine;
    if (!mine.read(upload))
        return false;
    ProjectDocument theirs;
    if (!theirs.read(stored)) {
        *merged = upload;
        return true;
    }
    DocumentCopies copies(mine, theirs);
    ZuMemberMerge::apply(copies, userName);
    *merged = mine.document.toByteArray(kDocumentIndent);
    return true;
}
