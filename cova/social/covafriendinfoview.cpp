/*
 * Lays out a column of captions and value labels above a read-only text box and fills them from
 * one row of a user list. The constructor creates the value widgets empty; setFriend then replaces
 * every text in one pass, so nothing of the previous row remains. The texts are read from the row
 * at that moment, so later changes to it show only after another setFriend.
 */
#include "cova/social/covafriendinfoview.h"

#include "cloud/zumediaprojectclient.h"
#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendtableitem.h"
#include "framework/zuutilities.h"

#include <QLabel>
#include <QTextEdit>

namespace {
constexpr int kFriendInfoLeft = 5;
constexpr int kFriendInfoLabelHeight = 20;
constexpr int kFriendInfoInset = 10;
constexpr int kFriendInfoAboutLeft = 2;
constexpr int kFriendInfoAboutTop = 320;
// Height taken off the panel for the text box. A panel 500 high gets a box of 175, which starts at
// 320 and ends at 495, 5 above the bottom.
constexpr int kFriendInfoAboutBottomSpace = 325;
const Qt::Alignment kFriendInfoLeftCentred = Qt::AlignLeft | Qt::AlignVCenter;
const QString kFriendInfoValueStyle = QStringLiteral("color:rgb(224, 224, 224);");
const QString kFriendInfoCaptionStyle = QStringLiteral("color:rgb(174, 174, 174);");

// The captions over the value labels, by their top.
struct FriendInfoCaption
{
    int y;
    const char* text;
};
// Each caption sits 15 above its value, whose top is set in the constructor: "Languages" at 35,
// its text at 50. Move both together.
const FriendInfoCaption kFriendInfoCaptions[] = {
    {35, "Languages"}, {80, "Location"},      {125, "Skills"}, {170, "Instruments"},
    {215, "Band/Company"}, {260, "Genres"}, {305, "About Me"},
};

// "City, Country", or whichever of the two the profile names.
QString placeText(const QString& city, const QString& country)
{
    // An empty city gives the country, which also covers both being empty; otherwise the city
    // stands alone. No comma is left over.
    if (city.isEmpty() || country.isEmpty())
        return city.isEmpty() ? country : city;
    return city + QStringLiteral(", ") + country;
}

// The text is cut once, for the width and font the label has now, so both must be set before. A
// later change of either does not cut it again.
void friendInfoShowElided(QLabel* label, const QString& text)
{
    label->setText(elideTextToWidth(text, label->font(), label->width()));
}
} // namespace

CovaFriendInfoView::CovaFriendInfoView(QWidget* parent, ZuMediaProjectClient* client, int width, int height)
    : QWidget(parent)
    , m_client(client)
{
    resize(width, height);
    // Labels share left edge, width and height, so the top alone places one. Captions come from
    // here too but are not kept in members, as their text does not change.
    const auto label = [this, width](int y, const QString& text, const QFont& font, const QString& style) {
        QLabel* made = createLabel(this, text, font, width - kFriendInfoInset, kFriendInfoLabelHeight, style, kFriendInfoLeftCentred);
        made->move(kFriendInfoLeft, y);
        return made;
    };
    m_nameLabel = label(5, QString(), largeBoldFont(), kFriendInfoValueStyle);
    m_languageLabel = label(50, QString(), normalFont(), kFriendInfoValueStyle);
    m_locationLabel = label(95, QString(), normalFont(), kFriendInfoValueStyle);
    m_skillsLabel = label(140, QString(), normalFont(), kFriendInfoValueStyle);
    m_instrumentsLabel = label(185, QString(), normalFont(), kFriendInfoValueStyle);
    m_bandLabel = label(230, QString(), normalFont(), kFriendInfoValueStyle);
    m_genresLabel = label(275, QString(), normalFont(), kFriendInfoValueStyle);
    for (const FriendInfoCaption& caption : kFriendInfoCaptions)
        label(caption.y, QLatin1String(caption.text), captionBoldFont(), kFriendInfoCaptionStyle);

    m_aboutText = new QTextEdit(this);
    m_aboutText->resize(width - kFriendInfoInset, height - kFriendInfoAboutBottomSpace);
    m_aboutText->move(kFriendInfoAboutLeft, kFriendInfoAboutTop);
    m_aboutText->setFont(normalFont());
    m_aboutText->setStyleSheet(QStringLiteral("background: transparent; color:rgb(224, 224, 224);"));
    m_aboutText->setReadOnly(true);
    m_aboutText->setAcceptRichText(false);
}

CovaFriendInfoView::~CovaFriendInfoView() = default;

CovaFriendTableItem* CovaFriendInfoView::currentFriend() const
{
    return m_friend;
}

void CovaFriendInfoView::setFriend(CovaFriendTableItem* item, bool refresh)
{
    // The refresh must come first, since the texts below are read from the row.
    if (item && refresh)
        item->updateFromMeta();
    m_friend = item;
    m_nameLabel->setText(item ? item->text() : QString());
    // The row's location() takes the country's place: city "Berlin" and location "Germany" show as
    // "Berlin, Germany", shortened if the label is too narrow.
    friendInfoShowElided(m_locationLabel, item ? placeText(item->city(), item->location()) : QString());
    friendInfoShowElided(m_languageLabel, item ? item->language() : QString());
    friendInfoShowElided(m_instrumentsLabel, item ? item->instruments() : QString());
    friendInfoShowElided(m_bandLabel, item ? item->band() : QString());
    friendInfoShowElided(m_skillsLabel, item ? item->skills() : QString());
    friendInfoShowElided(m_genresLabel, item ? item->genre() : QString());
    // Another user's text: never read as markup.
    m_aboutText->setPlainText(item ? item->about() : QString());
}

void CovaFriendInfoView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}
