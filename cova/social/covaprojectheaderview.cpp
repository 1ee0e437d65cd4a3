/*
 * Shows a cloud project's header with an audio player and, when editable, a style field, and moves
 * the project's audio file to and from the service. Login, project and edit changes all end in
 * showProject, which takes the old strip down before building a new one. A missing local file is
 * queued for download, while a file the owner loads goes the other way as an upload. Transfer
 * results arrive in fileTransferred and pass, queued, to transferEnded. Ownership is asked again
 * before an upload or a profile change, as the login can change while a strip is shown.
 */
#include "cova/social/covaprojectheaderview.h"

#include "audio/zuaudiofileplayer.h"
#include "cloud/zulocalpath.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaaudioreference.h"
#include "cova/shell/covaheaderstrip.h"
#include "cova/shell/covatransferrelay.h"
#include "framework/imagepath.h"
#include "framework/zuutilities.h"
#include "media/zumediaprojectproperties.h"
#include "views/zuaudiofileminiplayer.h"

#include <QFileInfo>

namespace {

const QString kProjectHeaderBackground = QStringLiteral("headerbg.png");
const QString kProjectHeaderStyleKey = QStringLiteral("style");
const QString kProjectAudioSuffix = QStringLiteral(".wav");

} // namespace

CovaProjectHeaderView::CovaProjectHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 projectId)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(kProjectHeaderBackground));
    setFixedSize(background->size());
    // Queued, so the strip is rebuilt after the client has finished emitting, not in the middle of
    // it.
    if (m_client)
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaProjectHeaderView::loginChanged,
                Qt::QueuedConnection);
    showProject(projectId);
}

CovaProjectHeaderView::~CovaProjectHeaderView()
{
    // No transfer result reaches the view from here on.
    if (m_relay)
        m_relay->detach();
    CovaHeaderStrip::removePlayer(m_miniPlayer);
}

CovaTransferRelay* CovaProjectHeaderView::relay()
{
    // Created on first use, so a view that transfers nothing has no relay, and the destructor
    // checks for that.
    if (!m_relay)
        m_relay = CovaTransferRelay::create(m_client, this);
    return m_relay;
}

bool CovaProjectHeaderView::showsOwnProject() const
{
    if (!m_client || !m_client->isLoggedIn() || m_projectId == 0)
        return false;
    ZuMediaProjectProperties* record = m_client->cloudProjectById(m_projectId);
    return record && quint64(record->ownerId()) == m_client->userId();
}

QString CovaProjectHeaderView::audioFileName() const
{
    if (!m_client || m_projectId == 0)
        return QString();
    const QString name = m_client->projectAudioFileName(m_projectId);
    // A peer's project name never reaches outside the project's folder.
    if (name.size() <= kProjectAudioSuffix.size() || !ZuLocalPath::isSafeComponent(name))
        return QString();
    return name;
}

QString CovaProjectHeaderView::localAudioFile() const
{
    const QString name = audioFileName();
    if (name.isEmpty())
        return QString();
    // A name was found, so the client is not null here; without a folder the path stays empty and
    // no transfer is queued.
    const QString folder = m_client->localProjectFolderById(m_projectId);
    return folder.isEmpty() ? QString() : ZuLocalPath::childPath(m_client->localRoot(), folder, {name});
}

QString CovaProjectHeaderView::remoteAudioFile() const
{
    const QString name = audioFileName();
    if (name.isEmpty())
        return QString();
    const QString folder = m_client->remoteProjectFolderById(m_projectId);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

void CovaProjectHeaderView::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    // The style field is set up only in editable mode, so a switch rebuilds the strip.
    m_editable = editable;
    showProject(m_projectId);
}

void CovaProjectHeaderView::showProject(quint64 projectId)
{
    CovaHeaderStrip::removePlayer(m_miniPlayer);
    delete m_content.data();
    m_styleField = nullptr;
    forgetMetaText(false);
    // Stored before the returns below, so that a later login can show the project, and before the
    // path helpers, which read it.
    m_projectId = projectId;
    if (projectId == 0 || !m_client || !m_client->isLoggedIn())
        return;
    ZuMediaProjectProperties* record = m_client->cloudProjectById(projectId);
    if (!record)
        return;
    const QString name = record->name();
    const bool own = quint64(record->ownerId()) == m_client->userId();

    const QString local = localAudioFile();
    const QString remote = remoteAudioFile();
    // A file already on disk is not fetched again, and nothing is queued when its folder cannot be
    // made.
    if (!local.isEmpty() && !remote.isEmpty() && !QFileInfo::exists(local) &&
        ensureDirectory(QFileInfo(local).absolutePath()))
        relay()->queueDownload(remote, local);

    // The strip is given the local path even while the file is still being fetched; transferEnded
    // hands it to the player once it arrives.
    const CovaHeaderStrip strip = CovaHeaderStrip::build(this, name, local, m_editable, 1, own);
    m_content = strip.content;
    m_miniPlayer = strip.miniPlayer;
    if (m_editable) {
        m_styleField = strip.field;
        m_styleField->setValidator(metaValidator());
        addLineEditField(m_styleField, kProjectHeaderStyleKey);
        m_styleField->setText(metaValue(kProjectHeaderStyleKey));
        if (own) {
            m_styleField->setPlaceholderText(tr("Style (Pop, World)"));
            connect(m_styleField, &QLineEdit::returnPressed, this, &CovaProjectHeaderView::metaReturnPressed);
        } else {
            m_styleField->setEnabled(false);
        }
    }
    // Connected after the strip is built, so signals from its setup do not count as the user's
    // choice of a file.
    connect(m_miniPlayer->player(), &ZuAudioFilePlayer::audioFileChanged, this,
            &CovaProjectHeaderView::audioFileChanged);
}

QString CovaProjectHeaderView::metaSource()
{
    return m_client && m_projectId != 0 ? m_client->cloudProjectMeta(m_projectId) : QString();
}

void CovaProjectHeaderView::loginChanged()
{
    showProject(m_projectId);
}

void CovaProjectHeaderView::projectPropertiesChanged(ZuMediaProjectProperties* projectProperties)
{
    // No project becomes id 0, for which showProject builds no strip.
    showProject(projectProperties ? quint64(projectProperties->id()) : 0);
}

void CovaProjectHeaderView::metaReturnPressed()
{
    if (!m_styleField || !showsOwnProject())
        return;
    // The whole profile goes back with only "style" replaced.
    const QString text = collectMetaText();
    // An empty text is not sent, so it cannot wipe the stored profile.
    if (!text.isEmpty())
        m_client->setCloudProjectMeta(text, m_projectId);
}

void CovaProjectHeaderView::audioFileChanged()
{
    // Left set by an earlier transfer, the flag would make updateAudioFile skip the new file.
    m_transferSucceeded = false;
    // Only the owner's choice becomes the project's file.
    if (!m_miniPlayer || !showsOwnProject())
        return;
    const QString target = localAudioFile();
    // A project not fetched yet has no folder.
    if (!target.isEmpty())
        ensureDirectory(QFileInfo(target).absolutePath());
    if (CovaAudioReference::adoptLoadedFile(this, m_miniPlayer->player(), target, kMaxAudioFileBytes))
        updateAudioFile();
}

void CovaProjectHeaderView::updateAudioFile()
{
    if (m_transferSucceeded || !showsOwnProject())
        return;
    const QString local = localAudioFile();
    const QString remote = remoteAudioFile();
    if (local.isEmpty() || remote.isEmpty() || !QFileInfo::exists(local))
        return;
    relay()->queueUpload(remote, local);
}

// Only the local path and the message go on, since the path tells which project is meant.
// transferEnded is called by name, so it must stay invokable with two QString parameters.
void CovaProjectHeaderView::fileTransferred(const QString&, const QString& local, bool, const QString& message)
{
    // Qt copies the arguments into the queued call itself.
    QMetaObject::invokeMethod(this, "transferEnded", Qt::QueuedConnection, Q_ARG(QString, local),
                              Q_ARG(QString, message));
}

// If the download for project 7 ends while project 9 is shown, the paths differ and the result is
// dropped.
void CovaProjectHeaderView::transferEnded(const QString& local, const QString& message)
{
    // A result for a project no longer shown belongs to nobody here.
    if (!m_miniPlayer || local.isEmpty() || !CovaAudioReference::isSameFile(local, localAudioFile()))
        return;
    // An empty message means success; after a failure the player is left as it is.
    m_transferSucceeded = message.isEmpty();
    if (message.isEmpty())
        m_miniPlayer->player()->setAudioFile(local);
}
