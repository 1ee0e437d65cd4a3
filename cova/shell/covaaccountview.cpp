/*
 * Lays out a fixed-size panel from a background image, a tab image and two labels, and fills the
 * name label from the client. The client's loginChanged signal drives that update: the constructor
 * sets no name, so the label gets its text with the first signal.
 */
#include "cova/shell/covaaccountview.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/qguilabel.h"
#include "framework/imagepath.h"

namespace {

const QString kAccountBackground = QStringLiteral("mainsmallbg.png");
const QString kAccountTabs = QStringLiteral("tabsaccount.png");
const QColor kAccountCaptionColor(230, 230, 230);
const QColor kAccountNameColor(60, 217, 208);
constexpr QSize kAccountLabelSize(180, 24);
constexpr QPoint kAccountCaptionPosition(10, 20);
constexpr QPoint kAccountNamePosition(10, 50);

} // namespace

CovaAccountView::CovaAccountView(QWidget* parent, ZuMediaProjectClient* client)
    : QWidget(parent)
    , m_client(client)
{
    auto* background = new QGuiImage(this, imagePath(kAccountBackground));
    // The background image decides the panel's size.
    setFixedSize(background->size());
    (new QGuiImage(this, imagePath(kAccountTabs)))->move(0, 0);

    auto* caption = new QGuiLabel(this, false);
    caption->setTextColor(kAccountCaptionColor);
    caption->setLabelText(tr("Name"));
    caption->setFixedSize(kAccountLabelSize);
    caption->move(kAccountCaptionPosition);

    m_nameLabel = new QGuiLabel(this, false);
    m_nameLabel->setTextColor(kAccountNameColor);
    m_nameLabel->setFixedSize(kAccountLabelSize);
    m_nameLabel->move(kAccountNamePosition);

    if (m_client)
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaAccountView::loginChanged);
}

void CovaAccountView::loginChanged()
{
    // The client pointer clears itself when the client is destroyed, so a late call leaves the
    // label as it is.
    if (m_client)
        m_nameLabel->setLabelText(m_client->nameOfBuddy(0));
}
