#pragma once

#include "views/zutreemodelitem.h"

#include <QPointer>
#include <QString>

class ZuTreeModel;

// One row of the project tree: a local or cloud project at the top level,
// or one track of the open project below its project's row. The inherited
// id is the cloud project id of a project row and the media id of a track
// row; the highlight colours are the ends of the row's colour bar.
class ZuMediaProjectTreeItem : public ZuTreeModelItem
{
    Q_OBJECT

public:
    // The model is the row's QObject parent and the model told of new
    // message marks.
    explicit ZuMediaProjectTreeItem(ZuTreeModel* model);

    const QString& owner() const { return m_owner; }
    void setOwner(const QString& owner) { m_owner = owner; }
    const QString& sizeText() const { return m_sizeText; }
    void setSizeText(const QString& text) { m_sizeText = text; }

    // Kind of row.
    bool isShared() const { return m_shared; }
    void setShared(bool shared) { m_shared = shared; }
    bool isTrack() const { return m_track; }
    void setTrack(bool track) { m_track = track; }
    bool isCloudProject() const { return m_cloudProject; }
    void setCloudProject(bool cloud) { m_cloudProject = cloud; }

    // State marks; only the message mark repaints the views by itself.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool hasNewMessages() const { return m_newMessages; }
    void setNewMessages(bool newMessages);
    bool isTrackVisible() const { return m_trackVisible; }
    void setTrackVisible(bool visible) { m_trackVisible = visible; }
    bool isOwnTrack() const { return m_ownTrack; }
    void setOwnTrack(bool own) { m_ownTrack = own; }
    bool isCloudDirty() const { return m_cloudDirty; }
    void setCloudDirty(bool dirty) { m_cloudDirty = dirty; }
    bool isLocalDirty() const { return m_localDirty; }
    void setLocalDirty(bool dirty) { m_localDirty = dirty; }

private:
    QString m_owner;
    QString m_sizeText;
    QPointer<ZuTreeModel> m_model;
    bool m_shared = false;
    bool m_track = false;
    bool m_cloudProject = false;
    bool m_active = false;
    bool m_newMessages = false;
    bool m_trackVisible = false;
    bool m_ownTrack = true;
    bool m_cloudDirty = false;
    bool m_localDirty = false;
};
