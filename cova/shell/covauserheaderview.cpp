/*
 * Shows one user's banner and moves that user's audio reference file between the client and the
 * player. showUser does the central work: it drops the old widgets, queues a download when the
 * local file is missing and builds a fresh strip, so a change of user, form or login goes through
 * it. A transfer result arrives in fileTransferred on a transfer thread and is posted to
 * transferEnded, which loads the file into the player. In the other direction, a file loaded on
 * the own banner passes through audioFileChanged and updateAudioFile to the upload.
 */
#include "cova/shell/covauserheaderview.h"

#include "audio/zuaudiofileplayer.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaaudioreference.h"
#include "cova/shell/covaheaderstrip.h"
#include "cova/shell/covatransferrelay.h"
#include "framework/imagepath.h"
#include "views/zuaudiofileminiplayer.h"

#include <QFileInfo>
#include <QLabel>

namespace {

const QString kHeaderBackground = QStringLiteral("headerbg.png");
const QString kHeaderMetaKey = QStringLiteral("skills");

} // namespace

CovaUserHeaderView::CovaUserHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 userId)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(kHeaderBackground));
    setFixedSize(background->size());
    // Queued, so the rebuild in showUser deletes widgets from the event loop and not in the middle
    // of the client's signal.
    if (m_client)
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaUserHeaderView::loginChanged,
                Qt::QueuedConnection);
    showUser(userId);
}

CovaUserHeaderView::~CovaUserHeaderView()
{
    // No transfer result reaches the view from here on.
    if (m_relay)
        m_relay->detach();
    removePlayer();
}

void CovaUserHeaderView::removePlayer()
{
    CovaHeaderStrip::removePlayer(m_miniPlayer);
}

void CovaUserHeaderView::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    showUser(m_shownUser);
}

bool CovaUserHeaderView::showsOwnUser() const
{
    // User 0 is excluded by its own test, so an empty banner never counts as the own one, whatever
    // id the client reports.
    return m_client && m_client->isLoggedIn() && m_shownUser != 0 && m_shownUser == m_client->userId();
}

void CovaUserHeaderView::showUser(quint64 userId)
{
    removePlayer();
    delete m_content.data();
    m_metaField = nullptr;
    m_nameLabel = nullptr;
    m_nameText.clear();
    forgetMetaText(false);
    // Set before the early return below: a banner asked for while logged out stays empty, and
    // loginChanged later builds it for this same user.
    m_shownUser = userId;
    if (userId == 0 || !m_client || !m_client->isLoggedIn())
        return;

    const bool own = userId == m_client->userId();
    if (own) {
        m_nameText = m_client->nameOfBuddy(0);
    } else if (ZuMediaProjectBuddy* buddy = m_client->buddyInList(userId)) {
        m_nameText = buddy->name();
    }
    const QString local = CovaAudioReference::localFile(m_client, userId);
    const QString remote = CovaAudioReference::remoteFile(m_client, userId, own ? QString() : m_nameText);
    // An existing file is not fetched again. The result of the download is posted, so
    // transferEnded cannot run before the player below is in place, even when the queue refuses at
    // once.
    if (!local.isEmpty() && !remote.isEmpty() && !QFileInfo::exists(local)) {
        if (!m_relay)
            m_relay = CovaTransferRelay::create(m_client, this);
        m_relay->queueDownload(remote, local);
    }

    const CovaHeaderStrip strip =
        CovaHeaderStrip::build(this, m_nameText, local, m_editable, m_editable ? 1 : 2, own);
    m_content = strip.content;
    m_nameLabel = strip.nameLabel;
    m_miniPlayer = strip.miniPlayer;
    if (m_editable) {
        m_metaField = strip.field;
        m_metaField->setValidator(metaValidator());
        addLineEditField(m_metaField, kHeaderMetaKey);
        m_metaField->setText(metaValue(kHeaderMetaKey));
        if (own) {
            m_metaField->setPlaceholderText(tr("Talents (Guitar, Producer)"));
            connect(m_metaField, &QLineEdit::returnPressed, this, &CovaUserHeaderView::metaReturnPressed);
        } else {
            m_metaField->setPlaceholderText(tr("(No Information)"));
            m_metaField->setEnabled(false);
        }
    }
    // Connected only after the strip is built, so nothing the player signals during the build is
    // taken for a file the user loaded.
    connect(m_miniPlayer->player(), &ZuAudioFilePlayer::audioFileChanged, this,
            &CovaUserHeaderView::audioFileChanged);
}

QString CovaUserHeaderView::metaSource()
{
    return m_client && m_shownUser != 0 ? m_client->userMeta(m_shownUser) : QString();
}

void CovaUserHeaderView::loginChanged()
{
    showUser(m_shownUser);
}

void CovaUserHeaderView::buddyChanged(ZuMediaProjectBuddy* buddy)
{
    showUser(buddy ? buddy->m_id : 0);
}

void CovaUserHeaderView::metaReturnPressed()
{
    if (!m_metaField || !showsOwnUser())
        return;
    const QString text = collectMetaText();
    // An empty text is not sent, so it leaves the stored profile value alone.
    if (!text.isEmpty())
        m_client->setUserMeta(text);
}

void CovaUserHeaderView::audioFileChanged()
{
    m_downloaded = false;
    if (!m_miniPlayer || !showsOwnUser())
        return;
    // Without a clean reference name nothing is copied, kept or removed.
    if (CovaAudioReference::adoptLoadedFile(this, m_miniPlayer->player(),
                                            CovaAudioReference::localFile(m_client, 0), kMaxReferenceBytes))
        updateAudioFile();
}

void CovaUserHeaderView::updateAudioFile()
{
    if (m_downloaded || !showsOwnUser())
        return;
    const QString local = CovaAudioReference::localFile(m_client, 0);
    const QString remote = CovaAudioReference::remoteFile(m_client, 0, QString());
    if (local.isEmpty() || remote.isEmpty() || !QFileInfo::exists(local))
        return;
    if (!m_relay)
        m_relay = CovaTransferRelay::create(m_client, this);
    m_relay->queueUpload(remote, local);
}

// Touches no member, since it runs on the transfer thread. transferEnded is looked up by name at
// run time, so the name and argument types here must match its declaration. Downloads and uploads
// are posted alike.
void CovaUserHeaderView::fileTransferred(const QString&, const QString& local, bool, const QString& message)
{
    // Qt copies the arguments into the queued call itself.
    QMetaObject::invokeMethod(this, "transferEnded", Qt::QueuedConnection, Q_ARG(QString, local),
                              Q_ARG(QString, message));
}

void CovaUserHeaderView::transferEnded(const QString& local, const QString& message)
{
    // A result for a user no longer shown belongs to nobody here.
    if (!m_miniPlayer || !m_client || local.isEmpty() ||
        !CovaAudioReference::isSameFile(local, CovaAudioReference::localFile(m_client, m_shownUser)))
        return;
    // An empty message means success. A failure leaves the player as it is and clears the flag.
    m_downloaded = message.isEmpty();
    if (message.isEmpty())
        m_miniPlayer->player()->setAudioFile(local);
}
