/*
 * Builds the slide views with their three panels and passes a chosen friend on to them. The
 * builder makes the container first, since the panels are its children, then adds a button for
 * each panel and opens the first one. The returned struct is a plain set of pointers that
 * showFriendInPanels takes later; it owns nothing, and the pointers are good as long as the
 * widgets live.
 */
#include "cova/social/covafriendslidepanels.h"

#include "cova/shell/covaguihelpers.h"
#include "cova/social/covafriendchatview.h"
#include "cova/social/covafriendinfoview.h"
#include "cova/social/covafriendprojectsview.h"
#include "cova/social/covafriendtableitem.h"
#include "framework/imagepath.h"
#include "views/zuslideviews.h"

#include <QCoreApplication>

namespace {
constexpr int kFriendSlideSlidesHeight = 540;
constexpr int kFriendSlidePanelInset = 10;
constexpr int kFriendSlidePanelHeight = 448;
const QString kFriendSlideSlidesStyle =
    QStringLiteral("background-color: rgb(37, 40, 45); border: 1px solid rgb(107, 114, 122); border-radius: 6px;");
const QString kFriendSlidePanelStyle = QStringLiteral("background-color: rgb(37, 40, 45); border: 0px solid rgb(107, 114, 122);");
// Must equal the context in the QT_TRANSLATE_NOOP entries below, or the lookup finds no
// translation and gives back the source text.
const char kFriendSlideTitleContext[] = "CovaFriendsMessageView";
} // namespace

CovaFriendSlidePanels buildFriendSlidePanels(QWidget* parent, ZuMediaProjectClient* client,
                                             CovaMessageCenter* messageCenter, int width, bool translatedTitles)
{
    CovaFriendSlidePanels panels;
    auto* slides = new ZuSlideViews(parent);
    slides->setButtonColors(QColor(146, 150, 153), QColor(122, 127, 130), QColor(248, 251, 254),
                            QColor(211, 215, 217));
    slides->setTextColors(QColor(20, 20, 20), QColor(100, 100, 100));
    slides->setStyleSheet(kFriendSlideSlidesStyle);
    slides->resize(width, kFriendSlideSlidesHeight);
    panels.slideViews = slides;

    // Panels are 10 narrower than the container: a width of 760 gives 750.
    const int panelWidth = width - kFriendSlidePanelInset;
    panels.infoView = new CovaFriendInfoView(slides, client, panelWidth, kFriendSlidePanelHeight);
    panels.projectsView = new CovaFriendProjectsView(slides, client, panelWidth, kFriendSlidePanelHeight);
    panels.chatView = new CovaFriendChatView(slides, client, messageCenter, panelWidth, kFriendSlidePanelHeight);

    // Translation happens here, when the panels are built, so the titles keep the language of that
    // moment.
    const auto title = [translatedTitles](const char* text) {
        return translatedTitles ? QCoreApplication::translate(kFriendSlideTitleContext, text) : QString::fromLatin1(text);
    };
    const QString image = imagePath(QStringLiteral("inspectorbutton.png"));
    const struct
    {
        const char* title;
        QWidget* panel;
    } pages[] = {
        {QT_TRANSLATE_NOOP("CovaFriendsMessageView", "Information"), panels.infoView},
        {QT_TRANSLATE_NOOP("CovaFriendsMessageView", "Shared Projects"), panels.projectsView},
        {QT_TRANSLATE_NOOP("CovaFriendsMessageView", "Messages"), panels.chatView},
    };
    // The order of the table is the order in which the views are added.
    for (const auto& page : pages) {
        page.panel->setStyleSheet(kFriendSlidePanelStyle);
        IZuSlideViewButton* button = slides->addView(title(page.title), page.panel, image, boldFont());
        // Just the chat's button is kept for the caller; the other two are dropped.
        if (page.panel == panels.chatView)
            panels.messagesButton = button;
    }
    slides->showView(panels.infoView);
    return panels;
}

void showFriendInPanels(const CovaFriendSlidePanels& panels, CovaFriendTableItem* item)
{
    if (panels.infoView)
        panels.infoView->setFriend(item, false);
    if (panels.projectsView)
        panels.projectsView->setFriend(item);
    // Without a row the chat is not called, so it stays with the friend it was given last.
    if (panels.chatView && item)
        panels.chatView->setFriend(item);
}
