/*
 * Shows a folder icon and a node's name side by side in a gradient frame. The name is read once,
 * at construction, and a null node gives an empty one. Positions are set by hand in resizeEvent(),
 * as there is no layout.
 */
#include "controls/zufolderlistview.h"

#include "framework/imagepath.h"
#include "framework/zunode.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

namespace {

constexpr int kNameGap = 3;
constexpr int kNamePointSize = 11;
const QString kFolderImage = QStringLiteral("folder.png");

} // namespace

ZuFolderListView::ZuFolderListView(ZuNode* node, QWidget* parent)
    : ZuGradientFrame(parent)
    , m_icon(new QLabel(this))
    , m_name(new QLabel(node ? node->nodeName() : QString(), this))
{
    m_icon->setPixmap(QPixmap(imagePath(kFolderImage)));
    // Lets the image fill the square that resizeEvent() gives the label.
    m_icon->setScaledContents(true);
    QFont font(QStringLiteral("Verdana"), kNamePointSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    m_name->setFont(font);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setAttribute(Qt::WA_NoSystemBackground);
    m_name->show();
}

QString ZuFolderListView::nameText() const
{
    return m_name ? m_name->text() : QString();
}

void ZuFolderListView::resizeEvent(QResizeEvent* event)
{
    ZuGradientFrame::resizeEvent(event);
    // At 200 by 24 the icon takes 24 by 24 and the name starts at 27 with a width of 173.
    const int w = width();
    const int h = height();
    if (m_name)
        m_name->setGeometry(h + kNameGap, 0, w - h - kNameGap, h);
    if (m_icon)
        m_icon->setGeometry(0, 0, h, h);
}
