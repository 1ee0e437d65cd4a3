/*
 * Does the project handler's widget work without keeping state between calls, probing each
 * workspace, which arrives as a plain QObject, by cast or by method name, so that one that does
 * not fit is passed over.
 */
#include "app/zuprojecthandlerui.h"

#include "controls/qstringlistselector.h"
#include "framework/imagepath.h"
#include "framework/zuutilities.h"
#include "media/zumediaprojecthandler.h"

#include <QAction>
#include <QCursor>
#include <QPixmap>
#include <QWidget>

namespace {

constexpr auto kScissorsCursor = "scissorsCursor.png";
constexpr auto kEraserCursor = "eraserCursor.png";
// indexOfMethod needs the signature with its brackets, while invokeMethod below takes the bare
// name; the two must change together.
constexpr auto kPendingItemsMethod = "hasPendingItems()";

} // namespace

QObject* ZuProjectHandlerUi::createAction(const QString& text, QObject* parent)
{
    return new QAction(text, parent);
}

void ZuProjectHandlerUi::setWorkspaceCursor(QObject* workspace, int tool)
{
    auto* widget = qobject_cast<QWidget*>(workspace);
    if (!widget)
        return;
    if (tool != ZuMediaProjectHandler::kScissorsTool && tool != ZuMediaProjectHandler::kEraserTool) {
        widget->setCursor(Qt::ArrowCursor);
        return;
    }
    // The hot spot is the image's middle: 32 by 32 pixels gives 16, 16.
    const QPixmap image(imagePath(QLatin1String(tool == ZuMediaProjectHandler::kScissorsTool ? kScissorsCursor
                                                                                              : kEraserCursor)));
    // Without its image in the bundle the tool keeps the arrow.
    if (image.isNull())
        widget->setCursor(Qt::ArrowCursor);
    else
        widget->setCursor(QCursor(image, image.width() / 2, image.height() / 2));
}

bool ZuProjectHandlerUi::workspaceHasPendingItems(QObject* workspace)
{
    if (!workspace || workspace->metaObject()->indexOfMethod(kPendingItemsMethod) < 0)
        return false;
    bool pending = false;
    // The direct connection runs the method before this returns, which the return value needs; if
    // the call fails, pending stays false.
    QMetaObject::invokeMethod(workspace, "hasPendingItems", Qt::DirectConnection, Q_RETURN_ARG(bool, pending));
    return pending;
}

int ZuProjectHandlerUi::selectFromList(QWidget*, const QString& title, const QStringList& items)
{
    constexpr bool kCloseOnly = false;
    constexpr int kFirstRow = 0;
    QStringListSelector selector(items, title, kCloseOnly, kFirstRow);
    selector.exec();
    return selector.getSelection();
}
