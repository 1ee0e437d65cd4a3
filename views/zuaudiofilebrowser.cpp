/*
 * Builds a window around an audio file player, which holds the folder while the widgets show it.
 * The constructor settles player and folder first, because the list, the button text and the panel
 * are all made from them. Later pathClicked sets the folder in the player and reads it back for
 * the button.
 */
#include "views/zuaudiofilebrowser.h"

#include "audio/zuaudiofileplayer.h"
#include "controls/zuguipanel.h"
#include "framework/imagepath.h"
#include "framework/zuutilities.h"
#include "views/zuguivaluelist.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {

const QString kBrowserPanelName = QStringLiteral("ZuAudioFilePlayer");
const QString kBrowserSkinFile = QStringLiteral("skin1.xml");
const QString kBrowserFallbackSkinFile = QStringLiteral("Orvanta.xml");
constexpr int kBrowserPanelExtraHeight = 8;

} // namespace

ZuAudioFileBrowser::ZuAudioFileBrowser(const QString& folder, QWidget* parent, ZuAudioFilePlayer* player)
    : QWidget(parent)
    , m_player(player)
{
    if (!m_player) {
        m_player = new ZuAudioFilePlayer;
        m_ownsPlayer = true;
    }
    if (!folder.isEmpty())
        m_player->setFolder(folder);

    // The list is bound to the player's own value, so the player must exist by now.
    m_fileList = new ZuGuiValueList(this, m_player->valueByName(QStringLiteral("AudioFiles")));

    auto* column = new QVBoxLayout(this);
    m_folderButton = new QPushButton(folder, this);
    // Replaces the text given above with the player's folder, which also covers an empty folder
    // argument.
    m_folderButton->setText(m_player->folder());
    m_folderButton->show();
    connect(m_folderButton, &QPushButton::clicked, this, &ZuAudioFileBrowser::pathClicked);
    column->addWidget(m_folderButton);
    column->addWidget(m_fileList);

    auto* row = new QHBoxLayout;
    m_panel = new ZuGuiPanel(m_player, this);
    // The second skin file is tried only when the first fails to load the panel.
    const bool loaded = m_panel->loadSkinPanel(imagePath(kBrowserSkinFile), kBrowserPanelName, false) ||
                        m_panel->loadSkinPanel(imagePath(kBrowserFallbackSkinFile), kBrowserPanelName, false);
    if (loaded) {
        const QRect area = m_panel->contentsRect();
        // The fixed size adds 8 pixels of height to the contents: 300 by 40 becomes 300 by 48.
        m_panel->setFixedSize(area.width(), area.height() + kBrowserPanelExtraHeight);
        row->addWidget(m_panel);
        m_panel->show();
    }
    column->addLayout(row);
    if (height() < kMinimumHeight)
        resize(width(), kMinimumHeight);
}

ZuAudioFileBrowser::~ZuAudioFileBrowser()
{
    // If the browser's own player is already gone, the QPointer is null and the delete does
    // nothing.
    if (m_ownsPlayer)
        delete m_player.data();
}

void ZuAudioFileBrowser::pathClicked()
{
    if (!m_player)
        return;
    // Turns null if this widget is deleted during the dialog, which a plain this pointer could not
    // show.
    const QPointer<ZuAudioFileBrowser> self(this);
    const QString folder = getDirectoryPath(this, tr("Select a directory"), m_player->folder());
    // The dialog's loop may have closed the browser.
    if (!self || !m_player)
        return;
    if (!folder.isEmpty())
        m_player->setFolder(folder);
    m_folderButton->setText(m_player->folder());
}

void ZuAudioFileBrowser::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass with its own paintEvent must draw this primitive itself, or a style
    // sheet's background would not appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
