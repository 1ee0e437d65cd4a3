/*
 * Supplies the meta view base with what it needs for one cloud project: the profile text, the
 * place to store it, the right to edit it and the fields to show. The project is held only as an
 * id, and its record is looked up through the client at each use, so no record pointer is kept
 * between calls. A new selection replaces the id and calls changed(). Id 0 stands for no project
 * and gives an empty source, no fields and no editing.
 */
#include "cova/social/covaprojectprofileview.h"

#include "cloud/zumediaprojectclient.h"
#include "media/zumediaprojectproperties.h"

namespace {

struct ProjectProfileRow
{
    const char* caption;
    int x;
    int y;
};

const ProjectProfileRow kProjectNameRow{QT_TRANSLATE_NOOP("CovaProjectProfileView", "Project Name"), 4, 4};
const ProjectProfileRow kProjectOwnerRow{QT_TRANSLATE_NOOP("CovaProjectProfileView", "Project Owner"), 4, 92};
const ProjectProfileRow kProjectStyleRow{QT_TRANSLATE_NOOP("CovaProjectProfileView", "Style"), 184, 4};
const QString kProjectProfileStyleKey = QStringLiteral("style");

} // namespace

// Virtual calls made while the base constructor runs cannot reach the overrides of this class, so
// a project known from the start needs its own changed() here.
CovaProjectProfileView::CovaProjectProfileView(QWidget* parent, ZuMediaProjectClient* client, quint64 projectId)
    : CovaMetaView(parent, client, true)
    , m_projectId(projectId)
{
    // The base built before the project was known.
    if (m_projectId != 0)
        changed();
}

void CovaProjectProfileView::projectPropertiesChanged(ZuMediaProjectProperties* projectProperties)
{
    m_projectId = projectProperties ? quint64(projectProperties->id()) : 0;
    changed();
}

QString CovaProjectProfileView::metaSource()
{
    return client() && m_projectId != 0 ? client()->cloudProjectMeta(m_projectId) : QString();
}

bool CovaProjectProfileView::canEditMeta()
{
    if (!client() || m_projectId == 0 || !client()->isLoggedIn())
        return false;
    ZuMediaProjectProperties* record = client()->cloudProjectById(m_projectId);
    return record && quint64(record->ownerId()) == client()->userId();
}

void CovaProjectProfileView::storeMetaText(const QString& text)
{
    // The right is checked again when storing, since the log-in may have ended after the fields
    // were built.
    if (canEditMeta())
        client()->setCloudProjectMeta(text, m_projectId);
}

void CovaProjectProfileView::createFields()
{
    ZuMediaProjectProperties* record = m_projectId != 0 && client() ? client()->cloudProjectById(m_projectId) : nullptr;
    if (!record)
        return;
    // Name and owner come from the record and are never saved; copied
    // first, as reading the profile may ask the service.
    const QString name = record->name();
    const QString owner = record->ownerName();
    const bool editable = canEditMeta();
    addMetaField(tr(kProjectNameRow.caption), QString(), kProjectNameRow.x, kProjectNameRow.y, editable, name);
    addMetaField(tr(kProjectOwnerRow.caption), QString(), kProjectOwnerRow.x, kProjectOwnerRow.y, editable, owner);
    addMetaField(tr(kProjectStyleRow.caption), kProjectProfileStyleKey, kProjectStyleRow.x, kProjectStyleRow.y, editable,
                 QString());
}
