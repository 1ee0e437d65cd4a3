/*
 * Lists one user's profile as a name field and a fixed table of captioned values. Changing the
 * user calls the base's changed(), and createFields lays out the fields from kProfileRows, while
 * metaSource gives the profile text of the shown user. canEditMeta decides both whether the fields
 * are editable and whether storeMetaText passes an edit on to the client.
 */
#include "cova/shell/covauserprofileview.h"

#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"

namespace {

struct ProfileRow
{
    const char* caption;
    const char* key;
    int x;
    int y;
};

// Two columns at x 4 and 184, with rows 88 pixels apart: 4, 92, 180, 268. The free place at 4, 4
// is for the user name. The captions are only marked here and are translated by tr() in
// createFields.
const ProfileRow kProfileRows[] = {
    {QT_TRANSLATE_NOOP("CovaUserProfileView", "Instruments"), "instruments", 4, 92},
    {QT_TRANSLATE_NOOP("CovaUserProfileView", "Skills"), "skills", 4, 180},
    {QT_TRANSLATE_NOOP("CovaUserProfileView", "Location"), "location", 184, 4},
    {QT_TRANSLATE_NOOP("CovaUserProfileView", "Language"), "language", 184, 92},
    {QT_TRANSLATE_NOOP("CovaUserProfileView", "Band / Company"), "band", 184, 180},
    {QT_TRANSLATE_NOOP("CovaUserProfileView", "About me"), "about", 184, 268},
};
constexpr int kProfileNameX = 4;
constexpr int kProfileNameY = 4;

} // namespace

CovaUserProfileView::CovaUserProfileView(QWidget* parent, ZuMediaProjectClient* client, quint64 userId)
    : CovaMetaView(parent, client, true)
    , m_userId(userId)
{
    // The base built before the user was known.
    if (m_userId != 0)
        changed();
}

void CovaUserProfileView::setUserId(quint64 userId)
{
    m_userId = userId;
    changed();
}

void CovaUserProfileView::buddyChanged(ZuMediaProjectBuddy* buddy)
{
    setUserId(buddy ? buddy->m_id : 0);
}

QString CovaUserProfileView::metaSource()
{
    return client() && m_userId != 0 ? client()->userMeta(m_userId) : QString();
}

bool CovaUserProfileView::canEditMeta()
{
    return client() && client()->isLoggedIn() && m_userId != 0 && m_userId == client()->userId();
}

void CovaUserProfileView::storeMetaText(const QString& text)
{
    // Asked again here, because the login may have changed since the fields were built.
    if (canEditMeta())
        client()->setUserMeta(text);
}

void CovaUserProfileView::createFields()
{
    ZuMediaProjectBuddy* user = m_userId != 0 && client() ? client()->buddyById(m_userId) : nullptr;
    if (!user)
        return;
    const bool editable = canEditMeta();
    // The name comes from the record and is never saved.
    addMetaField(tr("User Name"), QString(), kProfileNameX, kProfileNameY, editable, user->name());
    for (const ProfileRow& row : kProfileRows)
        addMetaField(tr(row.caption), QLatin1String(row.key), row.x, row.y, editable, QString());
}
