/*
 * Lets the logged-in user edit the profile texts and the audio reference in fixed rows. The
 * constructor registers each field under a key; showing the page runs fillFields, which reads the
 * client's values by these keys, and the save button sends the collected text back. A file put
 * into the mini player comes in through audioFileChanged, which checks its length, copies it to
 * the user's reference file, loads that copy and queues the upload. Downloads run through m_relay
 * and report on another thread, so fileTransferred only posts to transferEnded.
 */
#include "cova/shell/covaprofileuserview.h"

#include "audio/files/zuaudiofile.h"
#include "audio/zuaudiochannel.h"
#include "audio/zuaudiofileplayer.h"
#include "audio/zuaudiomixer.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "controls/qguionoffbutton.h"
#include "controls/zuqlineedit.h"
#include "cova/shell/covaaudioreference.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/shell/covatransferrelay.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "framework/zuutilities.h"
#include "views/zuaudiofileminiplayer.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTextEdit>

namespace {

const QString kProfileCaptionStyle = QStringLiteral("color:rgb(184, 184, 184);");
const QString kProfileAboutStyle = QStringLiteral(
    "QTextEdit { background: rgb(204, 204, 204); color: rgb(0, 0, 0);  border: 1px solid rgb(107, 114, 122); "
    "border-radius: 2px; }");
const QString kProfilePlayerFrameStyle = QStringLiteral(
    "QWidget { background: rgb(204, 204, 204); color: rgb(0, 0, 0); border: 1px solid rgb(107, 114, 122); "
    "border-radius: 2px; }");
const QColor kProfileHintColor(104, 104, 104);
const QColor kProfileWaveformColor(QStringLiteral("#80f0f0"));
constexpr int kProfileRowHeight = 26;
constexpr int kProfileFieldMaxLength = 38;
// The two halves of the location row stand this far apart from the middle.
constexpr int kProfileHalfGap = 5;
constexpr int kProfileAboutHeight = 45;
// The tops are counted from the view's top and do not scale: the player row sits 24 below its
// caption (450 + 24 = 474), as the fields sit below theirs (10 + 24 = 34).
constexpr int kProfilePlayerTop = 474;
constexpr int kProfileCheckBoxTop = 520;
constexpr int kProfileCheckBoxTextTop = 518;
constexpr int kProfileCheckBoxGap = 4;
constexpr int kProfileSaveBottomGap = 16;
constexpr int kProfileOutputPort = 0;

struct ProfileCaption
{
    const char* text;
    int y;
};

// The texts are only marked for translation here, since a static table is built before a
// translator is loaded; the constructor translates them with tr(). The context has to stay equal
// to the class name, or tr() finds no translation.
const ProfileCaption kProfileCaptions[] = {
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Location"), 10},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Languages"), 70},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Skills"), 130},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Instruments"), 190},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Genres"), 250},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Band/Company"), 310},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "About Me"), 370},
    {QT_TRANSLATE_NOOP("CovaProfileUserView", "Audio Reference"), 450},
};

ZuAudioChannel* profileDefaultOutput()
{
    ZuAudioMixer* mixer = ZuAudioMixer::instance();
    return mixer ? mixer->defaultOutputChannel() : nullptr;
}

} // namespace

CovaProfileUserView::CovaProfileUserView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : QWidget(parent)
    , m_client(client)
{
    const int w = width;
    // The city ends 5 before the middle and the country starts 5 after it: with w = 400, half is
    // 195, so the fields cover 0 to 195 and 205 to 400.
    const int half = w / 2 - kProfileHalfGap;
    setFixedSize(w, height);
    for (const ProfileCaption& caption : kProfileCaptions) {
        createLabel(this, tr(caption.text), normalFont(), w, kProfileRowHeight, kProfileCaptionStyle,
                    Qt::AlignLeft | Qt::AlignVCenter)
            ->move(0, caption.y);
    }
    m_city = addLineField(0, 34, half, QStringLiteral("city"), tr("City"));
    // The country is kept under the key "location", not "country"; with another key the field
    // would no longer find values saved under this one.
    m_country = addLineField(w / 2 + kProfileHalfGap, 34, half, QStringLiteral("location"), tr("Country"));
    m_language = addLineField(0, 94, w, QStringLiteral("language"), QString());
    m_skills = addLineField(0, 154, w, QStringLiteral("skills"), QString());
    m_instruments = addLineField(0, 214, w, QStringLiteral("instruments"), QString());
    m_genre = addLineField(0, 274, w, QStringLiteral("genre"), QString());
    m_band = addLineField(0, 334, w, QStringLiteral("band"), QString());

    m_about = new QTextEdit(this);
    // Other users' and the service's texts stay plain.
    m_about->setAcceptRichText(false);
    m_about->setFont(mediumFont());
    m_about->setStyleSheet(kProfileAboutStyle);
    m_about->setGeometry(0, 394, w, kProfileAboutHeight);
    addTextEditField(m_about, QStringLiteral("about"));

    m_playButton = new QGuiOnOffButton(this, imagePath(QStringLiteral("miniplayerstopplay.png")), false, true);
    m_playButton->move(0, kProfilePlayerTop);
    m_folderButton = new QGuiImage(this, imagePath(QStringLiteral("miniplayerfolder.png")));
    m_folderButton->move(w - m_folderButton->width(), kProfilePlayerTop);
    auto* playerFrame = new QWidget(this);
    playerFrame->setAttribute(Qt::WA_StyledBackground);
    playerFrame->setStyleSheet(kProfilePlayerFrameStyle);
    playerFrame->setGeometry(m_playButton->width(), kProfilePlayerTop,
                             w - m_playButton->width() - m_folderButton->width(), kProfileRowHeight);

    m_miniPlayer = new ZuAudioFileMiniPlayer(QString(), playerFrame, nullptr);
    m_miniPlayer->setGeometry(0, 0, playerFrame->width(), playerFrame->height());
    m_miniPlayer->hintColor = kProfileHintColor;
    m_miniPlayer->hintText = tr("Drag Audio File (max. 30 sec.) Here!");
    m_miniPlayer->canSelectFile = true;
    m_miniPlayer->contextMenuMode = true;
    m_miniPlayer->clickLocates = true;
    m_miniPlayer->backgroundColor = Qt::transparent;
    m_miniPlayer->waveformColor = kProfileWaveformColor;
    ZuAudioFilePlayer* player = m_miniPlayer->player();
    m_playButton->attachValue(player->valueById(ZuAudioFilePlayer::PlayId));
    // Without an output the page still works as an editor; the player is then neither connected
    // nor told to rewind.
    if (ZuAudioChannel* output = profileDefaultOutput()) {
        output->addSource(player, false, kProfileOutputPort);
        player->setRewindOnStop(true);
    }
    connect(player, &ZuAudioFilePlayer::audioFileChanged, this, &CovaProfileUserView::audioFileChanged);
    connect(m_folderButton, &QGuiImage::clicked, this, &CovaProfileUserView::folderButtonAction);

    m_checkBox = new QGuiOnOffButton(this, imagePath(QStringLiteral("checkbox.png")), false, true);
    m_checkBox->move(0, kProfileCheckBoxTop);
    m_checkBox->setOnState(true);
    connect(m_checkBox, &QGuiOnOffButton::buttonReleased, this, &CovaProfileUserView::checkboxClicked);
    const int textLeft = m_checkBox->width() + kProfileCheckBoxGap;
    createLabel(this, QStringLiteral("Other Users Can See My Profile Data"), normalFont(), w - textLeft,
                m_checkBox->height() + 2, kProfileCaptionStyle, Qt::AlignLeft | Qt::AlignVCenter)
        ->move(textLeft, kProfileCheckBoxTextTop);

    m_saveButton = new QGuiOnOffButton(this, imagePath(QStringLiteral("onoffbutton.png")), true, true);
    m_saveButton->setText(tr("Save Profile"));
    m_saveButton->setTextFont(boldFont());
    // The only row placed from the bottom: with height 600 and a button 24 high, its top is 560.
    // The height given has to leave room for it under the check box, which starts at 520.
    m_saveButton->move(0, height - m_saveButton->height() - kProfileSaveBottomGap);
    connect(m_saveButton, &QGuiOnOffButton::buttonReleased, this, &CovaProfileUserView::saveProfileClicked);

    if (m_client) {
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaProfileUserView::loginChanged);
        if (!m_client->isLoggedIn())
            clearFields();
    }
}

// The child widgets still exist during this body, because QWidget's destructor deletes them
// afterwards; that is why the player can still be taken out of the output here.
CovaProfileUserView::~CovaProfileUserView()
{
    // No transfer result reaches the view from here on.
    if (m_relay)
        m_relay->detach();
    // The audio thread must not meet the player once it is gone.
    if (ZuAudioChannel* output = profileDefaultOutput())
        output->removeSource(m_miniPlayer->player(), -1);
}

// Registering the edit under key is what makes fillFields and clearFields reach it; a field
// created without that call would be left out by both.
ZuQLineEdit* CovaProfileUserView::addLineField(int x, int y, int width, const QString& key,
                                               const QString& placeholder)
{
    ZuQLineEdit* edit = createLineEdit(this, mediumFont(), QSize(width, kProfileRowHeight), kProfileFieldMaxLength,
                                       metaValidator());
    edit->move(x, y);
    edit->setPlaceholderText(placeholder);
    addLineEditField(edit, key);
    return edit;
}

QString CovaProfileUserView::metaSource()
{
    return m_client ? m_client->userMeta(m_client->userId()) : QString();
}

// Each show loads the client's values again, so edits that were not saved are replaced when the
// page comes back.
void CovaProfileUserView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_client)
        return;
    if (m_client->isLoggedIn())
        fillFields();
    else
        clearFields();
}

void CovaProfileUserView::paintEvent(QPaintEvent*)
{
    paintStyledBackground(this);
}

// Only a log-out acts at once, so that one user's texts do not stay on screen; after a log-in the
// fields fill at the next show.
void CovaProfileUserView::loginChanged()
{
    if (m_client && !m_client->isLoggedIn())
        clearFields();
}

void CovaProfileUserView::fillFields()
{
    if (!m_client)
        return;
    const quint64 ownId = m_client->userId();
    // Without an entry for the own id there is nothing to show yet, and the fields keep what they
    // hold.
    if (!m_client->buddyById(ownId))
        return;
    for (const Field& field : lineEditFields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(field.widget.data()))
            edit->setText(metaValue(field.key));
    }
    for (const Field& field : textEditFields()) {
        if (auto* edit = qobject_cast<QTextEdit*>(field.widget.data()))
            edit->setPlainText(metaValue(field.key));
    }
    const QString local = CovaAudioReference::localFile(m_client, ownId);
    const QString remote = CovaAudioReference::remoteFile(m_client, ownId, QString());
    // A download is queued only when both names are known and the local copy is missing. An
    // existing copy is used as it is, without comparing it with the remote one.
    if (!local.isEmpty() && !remote.isEmpty() && !QFileInfo::exists(local)) {
        if (!m_relay)
            m_relay = CovaTransferRelay::create(m_client, this);
        m_relay->queueDownload(remote, local);
    }
    // Set even while the file is still on its way; transferEnded sets the file again once the
    // download has succeeded.
    m_miniPlayer->player()->setAudioFile(local);
}

void CovaProfileUserView::clearFields()
{
    for (const Field& field : lineEditFields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(field.widget.data()))
            edit->clear();
    }
    for (const Field& field : textEditFields()) {
        if (auto* edit = qobject_cast<QTextEdit*>(field.widget.data()))
            edit->clear();
    }
    forgetMetaText(false);
}

// Nothing is sent or reported when the user is logged out or the collected text is empty. The
// number after the message is 1 for information and 0 for an error.
void CovaProfileUserView::saveProfileClicked()
{
    if (!m_client || !m_client->isLoggedIn())
        return;
    const QString text = collectMetaText();
    if (text.isEmpty())
        return;
    if (m_client->setUserMeta(text))
        m_client->reportMessage(tr("Profile saved."), 1);
    else
        m_client->reportMessage(tr("Save profile failed."), 0);
}

// Runs again if the setAudioFile call below changes the player's file: a picked song.wav is copied
// to the reference file, which is then loaded; in that second run source and target are the same
// file, replaceWithCopy refuses, and the chain ends without a second upload.
void CovaProfileUserView::audioFileChanged()
{
    m_downloaded = false;
    ZuAudioFilePlayer* player = m_miniPlayer->player();
    ZuAudioFile* file = player->audioFile();
    if (!m_client || !file || file->fileName().isEmpty() || !file->isValid())
        return;
    const QString loaded = file->fileName();
    const QString target = CovaAudioReference::localFile(m_client, 0);
    // Without a clean reference name nothing is copied, kept or removed.
    if (target.isEmpty())
        return;
    // Looked up before the warning box, to decide what the player returns to: the earlier
    // reference, or no file if there was none.
    const bool targetExists = QFileInfo::exists(target);
    // Exactly 30.0 seconds still passes; 30.1 is refused before anything is copied.
    if (file->length() > kMaxReferenceSeconds) {
        const QPointer<CovaProfileUserView> self(this);
        showWarningMessage(this, tr("Set Audio File"),
                           tr("This audio file is too large. A maximum of 30 seconds is allowed."),
                           QMessageBox::Ok);
        // The box's loop may have closed the page, its player with it.
        if (self)
            player->setAudioFile(targetExists ? target : QString());
        return;
    }
    // A copy onto the same file is refused: nothing changes then.
    if (!CovaAudioReference::replaceWithCopy(loaded, target))
        return;
    player->setAudioFile(target);
    uploadReference();
}

// m_downloaded blocks the upload, so a file that came from the service is not sent back.
// audioFileChanged clears the flag first, so a newly picked file goes out.
void CovaProfileUserView::uploadReference()
{
    if (m_downloaded || !m_client)
        return;
    const QString local = CovaAudioReference::localFile(m_client, 0);
    const QString remote = CovaAudioReference::remoteFile(m_client, 0, QString());
    if (!local.isEmpty() && !remote.isEmpty() && QFileInfo::exists(local))
        m_client->queueUpload(remote, local, nullptr);
}

// Widgets may be touched only on the GUI thread, so the result goes through the view's event
// queue. transferEnded is found by its name at run time, so a rename has to be made in this string
// too, and the method must stay Q_INVOKABLE.
void CovaProfileUserView::fileTransferred(const QString&, const QString& local, bool, const QString& message)
{
    // Qt copies the arguments into the queued call itself.
    QMetaObject::invokeMethod(this, "transferEnded", Qt::QueuedConnection, Q_ARG(QString, local),
                              Q_ARG(QString, message));
}

// An empty message stands for success; after a failure the player keeps the file it has.
void CovaProfileUserView::transferEnded(const QString& local, const QString& message)
{
    m_downloaded = message.isEmpty();
    if (!local.isEmpty() && message.isEmpty())
        m_miniPlayer->player()->setAudioFile(local);
}

void CovaProfileUserView::folderButtonAction()
{
    m_miniPlayer->selectAudioFile();
}

void CovaProfileUserView::checkboxClicked()
{
    m_checkBox->setOnState(!m_checkBox->isDrawnOn());
}

// The client is tested again after the box, because it too can go while the box is open. Any
// answer but Yes, closing the box included, leaves the account alone.
void CovaProfileUserView::deleteAccountClicked()
{
    if (!m_client)
        return;
    const QPointer<CovaProfileUserView> self(this);
    const int answer = showMessageBox(QMessageBox::Question, this, tr("Delete Account"),
                                      tr("Are you really sure that you want to delete your account?"),
                                      QMessageBox::Yes | QMessageBox::No);
    // The box's loop may have closed the page.
    if (!self || !m_client || answer != QMessageBox::Yes)
        return;
    const bool deleted = m_client->unregisterUser();
    showWarningMessage(this, tr("Delete Account"),
                       deleted ? tr("Your account has been deleted.")
                               : tr("An error occured when trying to delete your account."),
                       QMessageBox::Ok);
}
