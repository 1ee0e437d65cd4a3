/*
 * Fills a workspace page with panels along the top and the open project's views below them. The
 * constructor builds one of two layouts, each leaving m_area, the parent of both project views.
 * From then on the handler's signals drive the page: projectChanged replaces the views and
 * projectAboutToBeDeleted removes them while the project still exists. The workspace's mixer value
 * is handled in valueChanged, which divides the area between the two views.
 */
#include "cova/shell/covaworkspacetabview.h"

#include "audio/zutransport.h"
#include "cloud/zumediaprojectclient.h"
#include "controls/qguiimage.h"
#include "controls/zuguipanel.h"
#include "cova/shell/covaworkspace.h"
#include "framework/imagepath.h"
#include "framework/qguivalue.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "views/zumediamixerview.h"
#include "views/zumediaprojectview.h"

namespace {

const QString kSkinFile = QStringLiteral("loxskin1.xml");
const QString kToolbarImage = QStringLiteral("toolbar.png");
const QString kAreaImage = QStringLiteral("mainbglarge.png");
const QString kTransparentHandles = QStringLiteral("QSplitter::handle { background-color: transparent }");
const QString kTransparent = QStringLiteral("background:transparent;");
const QColor kTimelineTick(QStringLiteral("#24e6ff"));
const QColor kTimelineMarker(QStringLiteral("#143f3f"));
const QColor kTimelineBackground(QStringLiteral("#143f3f"));
// Gap between the panels and the area, and beside the panels.
constexpr int kAreaGap = 9;
// Between the transport row and the editing panel below it.
constexpr int kEditingRowGap = 4;
const QString kEditingPanel = QStringLiteral("covatoolbarediting");
constexpr int kClassicPanelGap = 20;
constexpr int kNewSkinPanelGap = 10;

struct PanelNames
{
    const char* transport;
    const char* sync;
    const char* views;
};
constexpr PanelNames kClassicPanels{"covatransport", "covatransportsync", "covatransportviews"};
constexpr PanelNames kNewSkinPanels{"covatransportnewui", "covatransportsyncnewui", "covatransportviewsnewui"};

// Deletes at once and not by deleteLater, so no view still holds the project when the caller
// returns. The QPointer members passed in become null by themselves.
void removeView(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    delete view;
}

} // namespace

CovaWorkspaceTabView::CovaWorkspaceTabView(QWidget* parent, ZuMediaProjectClient* client, CovaWorkspace* workspace,
                                           int width, int height, bool newSkin, IGuiPanelItemHandler* editingValues)
    : QWidget(parent)
    , ZuObject(nullptr)
    , m_client(client)
    , m_workspace(workspace)
    , m_newSkin(newSkin)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler || !m_workspace)
        return;
    // The new layout measures from this size, so it has to be set first; the classic one replaces
    // it with the size of its images.
    setFixedSize(width, height);
    if (m_newSkin)
        buildNewSkinLayout(editingValues);
    else
        buildClassicLayout();
    // These signatures are matched as text at run time: a renamed slot or argument type still
    // compiles but no longer connects.
    connect(handler, SIGNAL(projectAboutToBeDeleted(ZuMediaProject*)), this,
            SLOT(projectAboutToBeDeleted(ZuMediaProject*)));
    connect(handler, SIGNAL(projectChanged(ZuMediaProject*)), this, SLOT(projectChanged(ZuMediaProject*)));
    if (QGuiValue* mixer = m_workspace->valueById(CovaWorkspace::kMixerValueId))
        mixer->connectListener(this);
}

ZuMediaProject* CovaWorkspaceTabView::shownProject() const
{
    return m_shownProject;
}

ZuMediaProjectView* CovaWorkspaceTabView::projectView() const
{
    return m_projectView;
}

ZuMediaMixerView* CovaWorkspaceTabView::mixerView() const
{
    return m_mixerView;
}

ZuGuiPanel* CovaWorkspaceTabView::buildPanel(QWidget* parent, IGuiPanelItemHandler* handler, const QString& name)
{
    auto* panel = new ZuGuiPanel(handler, parent);
    panel->buildFromFile(imagePath(kSkinFile), name, true);
    return panel;
}

void CovaWorkspaceTabView::buildNewSkinLayout(IGuiPanelItemHandler* editingValues)
{
    ZuGuiPanel* transport = buildPanel(this, ZuTransport::instance(), QLatin1String(kNewSkinPanels.transport));
    ZuGuiPanel* sync = buildPanel(this, m_client, QLatin1String(kNewSkinPanels.sync));
    ZuGuiPanel* views = buildPanel(this, m_workspace, QLatin1String(kNewSkinPanels.views));
    transport->move(0, 0);
    // The sync panel ends at the right edge and the views panel is placed from it, so sync moves
    // first. With a width of 1000, sync 120 and views 200 wide, sync is at 880 and views at 880 -
    // 200 - 10 = 670.
    sync->move(width() - sync->width(), 0);
    views->move(sync->x() - views->width() - kNewSkinPanelGap, 0);
    int top = transport->height();
    // The transport row has no room left: the editing panel gets a row of
    // its own below it, so it covers no other panel and none covers it.
    if (editingValues) {
        m_editingPanel = buildPanel(this, editingValues, kEditingPanel);
        m_editingPanel->move(0, top + kEditingRowGap);
        top = m_editingPanel->y() + m_editingPanel->height();
    }
    m_area = new QWidget(this);
    // With a height of 700, a transport row of 60 and an editing panel of 30, the panel sits at
    // 64, top becomes 94, and the area takes 700 - 94 - 9 = 597 from 103 down to the bottom edge.
    m_area->setFixedSize(width(), height() - top - kAreaGap);
    m_area->move(0, top + kAreaGap);
}

void CovaWorkspaceTabView::buildClassicLayout()
{
    auto* toolbar = new QGuiImage(this, imagePath(kToolbarImage));
    toolbar->move(0, 0);
    ZuGuiPanel* transport = buildPanel(toolbar, ZuTransport::instance(), QLatin1String(kClassicPanels.transport));
    ZuGuiPanel* sync = buildPanel(toolbar, m_client, QLatin1String(kClassicPanels.sync));
    ZuGuiPanel* views = buildPanel(toolbar, m_workspace, QLatin1String(kClassicPanels.views));
    transport->move(0, 0);
    // Only the place after the transport gets a gap: transport 300 and sync 100 wide put sync at
    // 320 and views at 420, right beside it.
    sync->move(transport->width() + kClassicPanelGap, 0);
    views->move(transport->width() + sync->width() + kClassicPanelGap, 0);
    auto* area = new QGuiImage(this, imagePath(kAreaImage));
    area->move(0, transport->height() + kAreaGap);
    m_area = area;
    setFixedSize(toolbar->width(), toolbar->height() + area->height() + kAreaGap);
}

int CovaWorkspaceTabView::projectViewHeight() const
{
    // Whole pixels: an area 601 high gives 300 to each half. m_area must not be null, which the
    // callers check.
    return m_mixerShown ? m_area->height() / 2 : m_area->height();
}

void CovaWorkspaceTabView::projectChanged(ZuMediaProject* project)
{
    // Null does not clear the page, as clearing is left to projectAboutToBeDeleted. The same
    // project again keeps its views.
    if (!project || project == m_shownProject)
        return;
    m_shownProject = project;
    removeView(m_projectView);
    if (m_area) {
        // On the area, so the page keeps the frame's style sheet.
        m_area->setStyleSheet(kTransparentHandles);
        m_projectView = new ZuMediaProjectView(project, m_area, nullptr);
        m_projectView->setStyleSheet(kTransparent);
        m_projectView->setFixedSize(m_area->width(), projectViewHeight());
        m_projectView->move(0, 0);
        m_projectView->setTimelineColors(kTimelineTick, kTimelineMarker, kTimelineBackground);
        // A child made after its parent is on screen stays hidden until shown.
        m_projectView->show();
        update();
    }
    removeView(m_mixerView);
    // The area is there whenever the page follows the handler.
    if (m_area) {
        m_mixerView = new ZuMediaMixerView(project, m_area, this);
        m_mixerView->setStyleSheet(kTransparent);
        m_mixerView->setFixedSize(m_area->width(), m_area->height() / 2);
        m_mixerView->move(0, m_area->height() / 2);
        m_mixerView->setVisible(m_mixerShown);
    }
}

void CovaWorkspaceTabView::projectAboutToBeDeleted(ZuMediaProject* project)
{
    if (!project || project != m_shownProject)
        return;
    removeViews();
    // Cleared now and not left to the QPointer, which turns null only once the project is
    // destroyed.
    m_shownProject = nullptr;
}

// Before the first project there are no views to resize or show.
void CovaWorkspaceTabView::valueChanged(QGuiValue* value)
{
    if (!value || value->id() != CovaWorkspace::kMixerValueId)
        return;
    // The value is a number used as a switch: 0.5 and above is on. In an area 600 high, on shrinks
    // the project view to 300 and off gives it back the full 600.
    m_mixerShown = value->value() >= 0.5;
    if (m_projectView && m_area)
        m_projectView->setFixedSize(m_projectView->width(), projectViewHeight());
    if (m_mixerView)
        m_mixerView->setVisible(m_mixerShown);
}

void CovaWorkspaceTabView::removeViews()
{
    removeView(m_projectView);
    removeView(m_mixerView);
}
