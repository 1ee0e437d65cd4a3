/*
 * Answers the project requests: listing, creating and deleting projects, setting their meta text,
 * and adding and removing members. install() enters one handler for each request code, and all of
 * them work on one shared object. A handler takes its values by position and checks them before it
 * changes the store; people are told only after the change has succeeded.
 */
#include "cloudprojecthandlers.h"

#include "clouderrors.h"
#include "cloudpath.h"
#include "cloudreply.h"
#include "cloudrequestcodes.h"
#include "cloudstore.h"

#include <memory>

namespace {

using namespace CloudRequestCodes;

// The client matches the code of a taken project name.
constexpr char kProjectNameTaken[] = "731 A project with that name already exists.";
constexpr int kMaxProjectNameLength = 260;
constexpr int kMaxProjectMetaLength = 4000;
// A longer message text is cut to this length, while a longer name or meta text is refused. All
// three limits count UTF-16 units, not bytes.
constexpr int kMaxMessageTextLength = 4000;
// Characters the client's project-name validator removes, and what no
// folder name may hold.
constexpr char kProjectNameForbidden[] = "<>:|?*\\\"/&";

// Message types members receive.
constexpr int kMessageMemberAdded = 13;
constexpr int kMessageProjectDeleted = 16;
// Used both when the owner removes a member and when a member leaves.
constexpr int kMessageMemberRemoved = 17;

// A positive id.
bool projectId(const QString& text, qint64* value)
{
    // The value is compared only once decimal() has accepted the text. A missing field arrives
    // here as an empty string, as value() does not fail beyond the end.
    return CloudRequest::decimal(text, value) && *value > 0;
}

// The project id, user id and message text of a member request.
bool memberRequest(const CloudRequest& request, qint64* id, qint64* userId, QString* text)
{
    // When the second id is bad the first may already be written, so callers use the outputs only
    // on success.
    if (!projectId(request.values.value(0), id) || !projectId(request.values.value(1), userId))
        return false;
    *text = request.values.value(2).left(kMaxMessageTextLength);
    return true;
}

// A bad name is refused and not repaired, so the client never gets a project under a name it did
// not send.
bool validProjectName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxProjectNameLength || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return false;
    // The name becomes part of a folder name in projectFolder(). A "/" in it would add a level to
    // the path, and CloudPath::split() refuses any path with a backslash or control character.
    const QString forbidden = QString::fromLatin1(kProjectNameForbidden);
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            return false;
    }
    return true;
}

// The text a member's notice carries: the sender's own, else the one the
// sending client shows in its outbox.
QString noticeText(const QString& text, const char* format, const QString& first, const QString& second = QString())
{
    if (!text.isEmpty())
        return text;
    // One pass: a name holding "%2" stays as it is.
    const QString pattern = QString::fromLatin1(format);
    // A null second means the pattern has one place; an empty but non-null one still fills "%2".
    return second.isNull() ? pattern.arg(first) : pattern.arg(first, second);
}

// Project 7 named "song" of user 1 named "ann" gives "u1_ann/projects/p7_song", the form that
// CloudPath reads back. The sizes and the deletion both rely on this path.
QString projectFolder(const CloudProject& project)
{
    return QStringLiteral("%1/%2/p%3_%4")
        .arg(CloudPath::userFolderName(project.ownerId, project.ownerName),
             QLatin1String(CloudPath::kProjectsFolder))
        .arg(project.id)
        .arg(project.name);
}

} // namespace

CloudProjectHandlers::CloudProjectHandlers(CloudStore& store)
    : m_store(store)
{
}

void CloudProjectHandlers::install(CloudStore& store, QHash<int, CloudHandler>& handlers)
{
    using Member = CloudOutcome (CloudProjectHandlers::*)(const CloudRequest&);
    // Each lambda below holds a share of this object, so it lives as long as the last handler that
    // uses it.
    const auto self = std::make_shared<CloudProjectHandlers>(store);
    const auto add = [&](int code, Member member) {
        handlers.insert(code, {true, [self, member](const CloudRequest& request) {
                                   // shared_ptr has no "->*" of its own, so the member is called
                                   // through the plain pointer.
                                   return (self.get()->*member)(request);
                               }});
    };
    add(kProjects, &CloudProjectHandlers::projects);
    add(kCreateProject, &CloudProjectHandlers::createProject);
    add(kDeleteProject, &CloudProjectHandlers::deleteProject);
    add(kSetProjectMeta, &CloudProjectHandlers::setProjectMeta);
    add(kAddMember, &CloudProjectHandlers::addMember);
    add(kRemoveMember, &CloudProjectHandlers::removeMember);
}

// Adds up the files below the project's folder anew at each call, with one store look-up per file.
// A file that can no longer be looked up adds nothing.
qint64 CloudProjectHandlers::projectSize(const CloudProject& project)
{
    qint64 total = 0;
    for (const QString& path : m_store.pathsBelow(projectFolder(project))) {
        QString blob;
        qint64 size = 0;
        if (m_store.file(path, &blob, &size))
            total += size;
    }
    return total;
}

// Gives nothing back, so the answer to the request does not depend on how the queueing went.
void CloudProjectHandlers::tell(qint64 receiverId, qint64 senderId, int type, const QString& text,
                                qint64 projectId)
{
    CloudMessage message;
    message.receiverId = receiverId;
    message.senderId = senderId;
    message.type = type;
    message.text = text;
    message.projectId = projectId;
    m_store.queueMessage(message);
}

CloudOutcome CloudProjectHandlers::projects(const CloudRequest& request)
{
    QByteArray inner;
    // With no projects the reply is a success with an empty body. Each project's size is worked
    // out on the spot, so the cost grows with the number of files.
    for (const CloudProject& project : m_store.projectsOf(request.userId)) {
        inner += CloudReply::wrap("project", CloudReply::element("id", project.id)
                                                 + CloudReply::element("name", project.name)
                                                 + CloudReply::element("ownerid", project.ownerId)
                                                 + CloudReply::element("ownername", project.ownerName)
                                                 + CloudReply::element("meta", project.meta)
                                                 + CloudReply::element("size", projectSize(project)));
    }
    return CloudOutcome::success(inner);
}

CloudOutcome CloudProjectHandlers::createProject(const CloudRequest& request)
{
    const QString name = request.values.value(0);
    if (!validProjectName(name))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    // Has its own error so that the client can tell a taken name from a malformed one.
    if (m_store.hasProjectNamed(request.userId, name))
        return CloudOutcome::failure(kProjectNameTaken);
    const qint64 id = m_store.addProject(request.userId, name);
    // Ids start above 0, as projectId() demands of every later request, so anything else means
    // that nothing was added.
    if (id <= 0)
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success(CloudReply::element("id", id));
}

// Only the owner deletes; the files go with the project and every member hears of it.
CloudOutcome CloudProjectHandlers::deleteProject(const CloudRequest& request)
{
    qint64 id = 0;
    if (!projectId(request.values.value(0), &id))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    const QString text = request.values.value(1).left(kMaxMessageTextLength);
    CloudProject project;
    if (!m_store.project(id, &project))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // Tested after the look-up, which supplies the owner: an unknown id answers "not found",
    // another user's project "denied".
    if (project.ownerId != request.userId)
        return CloudOutcome::failure(CloudErrors::kDenied);
    // Read before the project is removed, since the notices below go out when its record is
    // already gone.
    const QVector<qint64> members = m_store.members(id);
    // The folder's path comes from the copy of the project read above, which also gives the
    // notices their name after the removal.
    m_store.removeBelow(projectFolder(project));
    if (!m_store.removeProject(id))
        return CloudOutcome::failure(CloudErrors::kFailed);
    for (const qint64 member : members)
        tell(member, request.userId, kMessageProjectDeleted, noticeText(text, "Project %1 has been deleted.", project.name),
             id);
    return CloudOutcome::success(CloudReply::element("id", id));
}

CloudOutcome CloudProjectHandlers::setProjectMeta(const CloudRequest& request)
{
    qint64 id = 0;
    const QString meta = request.values.value(1);
    // A missing meta value counts as empty text and passes, so a request can set the meta to
    // nothing.
    if (!projectId(request.values.value(0), &id) || meta.size() > kMaxProjectMetaLength)
        return CloudOutcome::failure(CloudErrors::kBadValue);
    CloudProject project;
    if (!m_store.project(id, &project))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    if (project.ownerId != request.userId)
        return CloudOutcome::failure(CloudErrors::kDenied);
    if (!m_store.setProjectMeta(id, meta))
        return CloudOutcome::failure(CloudErrors::kFailed);
    return CloudOutcome::success(CloudReply::element("id", id));
}

// The owner adds a user; the new member hears of it.
CloudOutcome CloudProjectHandlers::addMember(const CloudRequest& request)
{
    qint64 id = 0;
    qint64 userId = 0;
    QString text;
    if (!memberRequest(request, &id, &userId, &text))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    CloudProject project;
    CloudUser user;
    if (!m_store.project(id, &project) || !m_store.user(userId, &user))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // The owner is refused as a new member of their own project, with the same error as a request
    // from anyone but the owner.
    if (project.ownerId != request.userId || userId == project.ownerId)
        return CloudOutcome::failure(CloudErrors::kDenied);
    if (!m_store.addMember(id, userId))
        return CloudOutcome::failure(CloudErrors::kFailed);
    // Sent to the new member with the owner as sender. Without a text of the sender's own, user
    // "bob" and project "song" give "bob has joined project song".
    tell(userId, request.userId, kMessageMemberAdded,
         noticeText(text, "%1 has joined project %2", user.name, project.name), id);
    return CloudOutcome::success(CloudReply::element("id", id));
}

// The owner removes a member, or a member leaves; the other side hears of it.
CloudOutcome CloudProjectHandlers::removeMember(const CloudRequest& request)
{
    qint64 id = 0;
    qint64 userId = 0;
    QString text;
    if (!memberRequest(request, &id, &userId, &text))
        return CloudOutcome::failure(CloudErrors::kBadValue);
    CloudProject project;
    if (!m_store.project(id, &project))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    const bool byOwner = project.ownerId == request.userId;
    // The owner may name anyone, and others only themselves: user 5 may take out 5 but not 6.
    if (!byOwner && userId != request.userId)
        return CloudOutcome::failure(CloudErrors::kDenied);
    CloudUser user;
    // The user is looked up first because the notice needs the name; when that fails,
    // removeMember() is not called and nothing changes.
    if (!m_store.user(userId, &user) || !m_store.removeMember(id, userId))
        return CloudOutcome::failure(CloudErrors::kNotFound);
    // When owner 1 removes member 5, 5 is told; when 5 leaves, 1 is told. The sender is the one
    // who asked, and the default text names the departed member in both cases.
    tell(byOwner ? userId : project.ownerId, request.userId, kMessageMemberRemoved,
         noticeText(text, "%1 has left project %2.", user.name, project.name), id);
    return CloudOutcome::success(CloudReply::element("id", id));
}
