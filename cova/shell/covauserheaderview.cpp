#include "cova/shell/covauserheaderview.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiofileplayer.h"
#include "audio/zuaudiomixer.h"
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaaudioreference.h"
#include "cova/shell/covatransferrelay.h"
#include "framework/imagepath.h"
#include "framework/zuutilities.h"
#include "views/zuaudiofileminiplayer.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>

namespace {

const QString kHeaderBackground = QStringLiteral("headerbg.png");
const QString kHeaderFontFamily = QStringLiteral("PT sans");
const QString kHeaderContentStyle = QStringLiteral("background: transparent;");
const QString kHeaderFieldStyle = QStringLiteral(
    "QLineEdit { background: rgba(0, 0, 0, 100); selection-background-color: rgb(0, 0, 0); color: #FFFFFF; }");
const QString kHeaderNameStyle = QStringLiteral("color: #80f0f0;");
const QString kHeaderFrameStyle = QStringLiteral("border: 2px solid #80f0f0;");
const QString kHeaderMetaKey = QStringLiteral("skills");
const QColor kHeaderWaveformColor(QStringLiteral("#80f0f0"));
constexpr int kHeaderFontPixels = 18;
constexpr int kHeaderFieldMaxLength = 39;
constexpr int kHeaderOutputPort = 0;

ZuAudioChannel* headerDefaultOutput()
{
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    return mixer ? mixer->defaultOutputChannel() : nullptr;
}

} // namespace

CovaUserHeaderView::CovaUserHeaderView(QWidget* parent, ZuMediaProjectClient* client, quint64 userId)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(kHeaderBackground));
    setFixedSize(background->size());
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
    if (!m_miniPlayer)
        return;
    // The audio thread must not meet the player once it is gone.
    if (ZuAudioChannel* output = headerDefaultOutput())
        output->removeSource(m_miniPlayer->player(), -1);
    delete m_miniPlayer;
    m_miniPlayer = nullptr;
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
    if (!local.isEmpty() && !remote.isEmpty() && !QFileInfo::exists(local)) {
        if (!m_relay)
            m_relay = CovaTransferRelay::create(m_client, this);
        m_relay->queueDownload(remote, local);
    }

    m_content = new QWidget(this);
    m_content->setStyleSheet(kHeaderContentStyle);
    m_content->setFixedSize(size());
    m_content->show();
    QFont font;
    font.setPixelSize(kHeaderFontPixels);
    font.setFamily(kHeaderFontFamily);
    const int m = width() / 3;
    const int h = height();

    if (m_editable) {
        m_metaField = new ZuQLineEdit(m_content);
        m_metaField->setFixedSize(m - 4, h - 4);
        m_metaField->move(2 * m + 2, 2);
        m_metaField->setMaxLength(kHeaderFieldMaxLength);
        m_metaField->setFont(font);
        m_metaField->setStyleSheet(kHeaderFieldStyle);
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
        m_metaField->show();
    }

    // Other users' names are shown as they are.
    m_nameLabel = new QLabel(m_content);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setText(m_nameText);
    m_nameLabel->setFixedSize(m - 6, h - 4);
    m_nameLabel->move(4, 2);
    m_nameLabel->setFont(font);
    m_nameLabel->setStyleSheet(kHeaderNameStyle);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->show();

    auto* frame = new QFrame(m_content);
    frame->setStyleSheet(kHeaderFrameStyle);
    frame->setFixedSize((m_editable ? m - 4 : 2 * m - 4), h - 4);
    frame->move(m + 2, 2);
    frame->show();

    m_miniPlayer = new ZuAudioFileMiniPlayer(local, frame, nullptr);
    m_miniPlayer->canSelectFile = own;
    m_miniPlayer->setFixedSize((m_editable ? m - 8 : 2 * m - 8), h - 8);
    m_miniPlayer->move(2, 2);
    m_miniPlayer->backgroundColor = Qt::black;
    m_miniPlayer->waveformColor = kHeaderWaveformColor;
    m_miniPlayer->show();
    if (ZuAudioChannel* output = headerDefaultOutput())
        output->addSource(m_miniPlayer->player(), false, kHeaderOutputPort);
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
    if (!text.isEmpty())
        m_client->setUserMeta(text);
}

void CovaUserHeaderView::audioFileChanged()
{
    m_downloaded = false;
    if (!m_miniPlayer || !showsOwnUser())
        return;
    ZuAudioFilePlayer* player = m_miniPlayer->player();
    ZuAudioFile* file = player->audioFile();
    if (!file || file->fileName().isEmpty() || !file->isValid())
        return;
    const QString loaded = file->fileName();
    const QString target = CovaAudioReference::localFile(m_client, 0);
    // Without a clean reference name nothing is copied, kept or removed.
    if (target.isEmpty())
        return;
    const bool targetExists = QFileInfo::exists(target);
    if (QFileInfo(loaded).size() > kMaxReferenceBytes) {
        showWarningMessage(this, tr("Set Audio File"),
                           tr("This audio file is too large. A maximum of 30 MB is allowed."), QMessageBox::Ok);
        player->setAudioFile(targetExists ? target : QString());
        return;
    }
    // A copy onto the same file is refused: nothing changes then.
    if (!CovaAudioReference::replaceWithCopy(loaded, target))
        return;
    player->setAudioFile(target);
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

void CovaUserHeaderView::fileTransferred(const QString&, const QString& local, bool, const QString& message)
{
    QMetaObject::invokeMethod(
        this, [this, local, message] { transferEnded(local, message); }, Qt::QueuedConnection);
}

void CovaUserHeaderView::transferEnded(const QString& local, const QString& message)
{
    // A result for a user no longer shown belongs to nobody here.
    if (!m_miniPlayer || !m_client || local.isEmpty() ||
        !CovaAudioReference::isSameFile(local, CovaAudioReference::localFile(m_client, m_shownUser)))
        return;
    m_downloaded = message.isEmpty();
    if (message.isEmpty())
        m_miniPlayer->player()->setAudioFile(local);
}
