#pragma once

#include "framework/zuobject.h"

#include <QPointer>
#include <QWidget>

class CovaWorkspace;
class IGuiPanelItemHandler;
class QGuiValue;
class ZuGuiPanel;
class ZuMediaMixerView;
class ZuMediaProject;
class ZuMediaProjectClient;
class ZuMediaProjectView;

// The "Workspace" tab: transport, synchronisation and view panels along
// the top, the editing panel (erase, undo, redo, save) below the transport
// when the stand-alone process object's values are given, below them the
// editor of the open project and, while the workspace's "Mixer" is on, the
// mixer in the lower half.
class CovaWorkspaceTabView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    // Without the shared project handler or a workspace the page stays
    // empty and follows nothing. editingValues: the container of "Erase",
    // "Undo", "Redo" and "Save" (the stand-alone process object), or null
    // for no editing panel.
    CovaWorkspaceTabView(QWidget* parent, ZuMediaProjectClient* client, CovaWorkspace* workspace, int width,
                         int height, bool newSkin, IGuiPanelItemHandler* editingValues = nullptr);

    // Each null when there is none.
    ZuMediaProject* shownProject() const;
    ZuMediaProjectView* projectView() const;
    ZuMediaMixerView* mixerView() const;
    QWidget* area() const { return m_area; }
    // Null without editing values.
    ZuGuiPanel* editingPanel() const { return m_editingPanel; }
    bool isMixerShown() const { return m_mixerShown; }

public slots:
    void projectChanged(ZuMediaProject* project);
    void projectAboutToBeDeleted(ZuMediaProject* project);
    void valueChanged(QGuiValue* value);

private:
    ZuGuiPanel* buildPanel(QWidget* parent, IGuiPanelItemHandler* handler, const QString& name);
    void buildNewSkinLayout(IGuiPanelItemHandler* editingValues);
    void buildClassicLayout();
    void removeViews();
    int projectViewHeight() const;

    QPointer<ZuMediaProject> m_shownProject;
    QPointer<ZuMediaProjectView> m_projectView;
    QPointer<ZuMediaMixerView> m_mixerView;
    ZuMediaProjectClient* m_client = nullptr;
    CovaWorkspace* m_workspace = nullptr;
    QWidget* m_area = nullptr;
    ZuGuiPanel* m_editingPanel = nullptr;
    bool m_mixerShown = false;
    bool m_newSkin = false;
};
