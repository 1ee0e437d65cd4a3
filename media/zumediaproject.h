#pragma once

#include "audio/zutransportattributes.h"
#include "media/zumediaid.h"
#include "media/zumediatrack.h"
#include "media/zuproject.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ZuCryptor;
class ZuMediaProjectExtension;
class ZuNodeSnapshotStore;
struct ZuUndoPoint;

// The media project document: one root track "Root" below the project node,
// member folders and tracks below the root, clips on the tracks, the
// project's attributes and undo points. Its folder is the base of the
// project's relative media paths. GUI thread only.
class ZuMediaProject : public ZuProject
{
    Q_OBJECT

public:
    explicit ZuMediaProject(ZuObject* ownerObject = nullptr);
    // Takes the old tree's channels out of the mixer and releases the tree.
    ~ZuMediaProject() override;

    // Folders and media files.
    virtual QString projectFolder() const;
    virtual void setProjectFolder(const QString& folder);
    // The folder of a media type's files, per user when a name is known (the
    // name cleaned to one path part); empty without a project folder or
    // when the folder would lie outside it.
    virtual QString mediaFilePath(int mediaType, const QString& userName) const;
    // Stored media paths of every clip, once per clip.
    virtual QStringList mediaFiles() const;
    virtual QStringList existingMediaFiles() const;
    virtual QStringList missingMediaFiles() const;
    virtual QStringList mediaFilesOfOwner(const QString& ownerName) const;
    virtual QStringList memberMediaFiles(const QString& memberName, quint64 memberId) const;

    // Undo points.
    virtual void clearUndo();
    virtual void addUndoPoint(const QString& name);
    virtual void undo();
    virtual void redo();
    virtual QStringList undoPointNames() const;
    virtual void gotoUndoPoint(int index);
    virtual int undoIndex() const;
    virtual bool isModified() const;
    virtual void setModified(bool modified);
    // Everything the project holds is kept elsewhere (the cloud took it
    // whole) while its file holds less or was moved aside: it counts as
    // saved, and until the next write a missing file is no new project's.
    void setSavedElsewhere();
    bool wasSavedElsewhere() const;
    // Whether the file at the file path held this project once (read from
    // there or written there): missing, it was removed from outside.
    bool wasStoredInFile() const;
    // Equal root track subtrees.
    using ZuNode::isEqualTo;
    virtual bool isEqualTo(ZuMediaProject* other);
    virtual void setUndoSuspended(bool suspended);

    // Set on a project that mirrors a host's project; its tracks build no
    // play lists.
    virtual void setHosted(bool hosted);
    virtual bool isHosted() const;

    // Editor view.
    virtual void setXZoom(double zoom);
    virtual double xZoom() const;
    virtual void setXOffset(double offset);
    virtual double xOffset() const;
    virtual void setYZoom(double zoom);
    virtual double yZoom() const;
    virtual void setYOffset(double offset);
    virtual double yOffset() const;

    // Tracks.
    // The root track, or null.
    ZuMediaTrack* rootNode() override;
    virtual QList<ZuMediaTrack*> tracks(int mask) const;
    virtual QList<ZuMediaTrack*> allTracks(int mask) const;
    // Tracks at any depth whose type bit is in the mask, in tree order
    // (each track before its sub-tracks).
    virtual QList<ZuMediaTrack*> tracksOfType(int mask) const;
    virtual QList<ZuMediaTrack*> selectedTracks(int mask) const;
    virtual QList<ZuMediaTrack*> allSelectedTracks(int mask) const;
    // In a cloud project inside the current user's folder; null without one.
    virtual ZuMediaTrack* createTrack(int kind, ZuObject* ownerObject, quint64 mediaId);
    virtual void removeTrack(ZuMediaTrack* track);
    virtual void deselectAllTracks();
    virtual ZuMediaTrack* nextTrack(ZuMediaTrack* track) const;
    virtual ZuMediaTrack* findTrackByMediaId(const ZuMediaId& ids) const;
    virtual void selectAllClips();
    virtual void deselectSelectedClips();
    virtual void refreshMedia();
    // Builds the channels and players of a constructed or loaded project.
    virtual bool realize(bool keepDeviceRate);
    virtual double updateLength();
    virtual int lastNode() const;
    virtual void setCopyImportedMedia(bool copy);
    virtual bool copiesImportedMedia() const;

    // Identifiers.
    virtual ZuMediaId& mediaIds();
    virtual void setMediaIds(const ZuMediaId& ids);
    // 0 takes a new unique id; the id goes to every track and clip.
    virtual void setProjectId(qint64 id);
    virtual qint64 projectId() const;

    // Owner, members and the current user.
    using ZuNode::setOwner;
    virtual void setOwner(const QString& userName, quint64 userId);
    virtual void setCurrentUser(const QString& userName, qint64 userId);
    virtual QString currentUserName() const;
    virtual qint64 currentUserId() const;
    void setCurrentUserName(const QString& userName);
    virtual bool addMemberFolder(const QString& memberName, quint64 memberId);
    // Deletes only files inside the project's media folders that no clip
    // left in the project uses.
    virtual bool removeMember(const QString& memberName, quint64 memberId, bool deleteFiles);
    virtual bool mergeFrom(ZuMediaProject* other, const QString& userName);
    ZuMediaTrack* findMemberFolder(const QString& memberName, quint64 memberId) const;

    // Attributes.
    virtual QDateTime modificationDate() const;
    virtual void setModificationDate(const QDateTime& date);
    virtual void setDisplayName(const QString& name);
    // The display name, or the node name without one.
    virtual QString displayName() const;
    virtual void copyTracksFrom(ZuMediaProject* other);

    // Transport. A project read from a document keeps the transport's
    // attributes it holds to itself; realising it makes it the transport's
    // project and applies them. That project writes the live values, and
    // one that hands the transport on keeps them as its own.
    virtual bool holdsTransport() const;
    // Makes this the transport's project again (an open project that
    // another one took the transport from and never replaced).
    virtual void takeTransport();

    // File.
    bool save(const QString& documentType, ZuCryptor* cryptor) override;
    bool writeFile(const QByteArray& bytes, ZuCryptor* cryptor) override;
    // Null for empty bytes or bytes that do not decode, parse or build a
    // project. Reads documents of either element tag form.
    static ZuMediaProject* loadFromData(const QByteArray& bytes, ZuCryptor* cryptor);
    static ZuMediaProject* loadFromFile(const QString& path, ZuCryptor* cryptor);
    // The stored media paths of a document's clips, from its text alone:
    // nothing is built, so any thread may call it with a cryptor of its own.
    // False when the bytes do not decode or parse as a project document.
    static bool readMediaFiles(const QByteArray& bytes, ZuCryptor* cryptor, QStringList* files);
    // How many enciphered documents (project files) this process has parsed.
    static quint64 encipheredParses();

    // Node factory of every class a project document holds; null for any
    // other name (compared case-sensitively).
    static ZuNode* createNode(const QString& className);
    using ZuNode::createNode;
    // Registers createNode for those names with the framework's factory.
    static void registerNodeClasses();
    static QStringList nodeClassNames();
    // The extension node of a member's folder, made when missing; null
    // without the folder.
    static ZuMediaProjectExtension* findOrCreateTrackExtension(ZuMediaProject* project,
                                                               const QString& userName, quint64 userId);

    // Node.
    void childAboutToBeRemoved(ZuNode* node) override;
    void afterLoad() override;
    bool writeProperties(QDomElement& element, QDomElement& properties) override;
    bool readProperties(const QDomElement& element, const QDomElement& properties) override;

signals:
    void projectChanged();
    void projectRealized();
    void undoPointAdded();
    void memberStateChanged();

public slots:
    void trackChanged(ZuMediaTrack* track);
    // Asks for a track kind and creates the track.
    void addTrack();
    void removeSelectedTracks();
    void removeSelectedTracksDeep();

private:
    // Makes a new empty root track "Root" as the last child.
    void createRootTrack();
    void adoptRootTrack(ZuMediaTrack* track);
    // Takes the root track out of the mixer and releases it.
    void releaseRootTrack();

    // The pieces the undo points share; the points may outlive it.
    std::unique_ptr<ZuNodeSnapshotStore> m_undoStore;
    std::vector<std::unique_ptr<ZuUndoPoint>> m_undoPoints;
    QString m_projectFolder;
    QString m_currentUserName;
    QString m_displayName;
    // The file path the project was last read from or written to.
    QString m_storedPath;
    ZuMediaId m_mediaIds;
    QDateTime m_modificationDate;
    // What the document held, or the live values when the project handed
    // the transport on; none for a project that never had either.
    std::optional<ZuTransportAttributes> m_transportAttributes;
    double m_sampleRate = 48000.0;
    double m_frameRate = 30.0;
    double m_xZoom = 12.0;
    double m_yZoom = 40.0;
    double m_xOffset = 0.0;
    double m_yOffset = 0.0;
    qint64 m_currentUserId = 0;
    QPointer<ZuMediaTrack> m_rootTrack;
    int m_undoIndex = 0;
    int m_lastNode = 0;
    bool m_mediaCopy = true;
    bool m_modified = false;
    bool m_savedElsewhere = false;
    bool m_undoSuspended = false;
    bool m_hosted = false;
};
