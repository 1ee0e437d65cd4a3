#pragma once

#include "framework/zuobject.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

class IGuiPanelItemHandler;
class QDomElement;

// A widget panel built from one named "object" of an XML skin: each "item"
// becomes a control widget at its skin position, bound by name to a value
// of the owner, which answers through the item handler.
class ZuGuiPanel : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    // Starts hidden; a build shows it when asked.
    ZuGuiPanel(IGuiPanelItemHandler* handler, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(), ZuObject* owner = nullptr);
    ~ZuGuiPanel() override;

    // Reads the skin file (a disk or resource path, through the skin cache)
    // and builds the named panel; false when the file cannot be read, the
    // skin is not valid or has no such panel.
    virtual bool buildFromFile(const QString& fileName, const QString& panelName, bool show);
    // Builds the named panel from skin text already in memory. Text that is
    // no skin leaves the panel untouched; a missing panel name still fixes
    // the size (to the widgets of earlier builds) and shows it when asked.
    virtual bool buildFromSkin(const QByteArray& content, const QString& panelName, bool show);
    // The views' name for buildFromFile.
    bool loadSkinPanel(const QString& fileName, const QString& panelName, bool show);

    // Drops the cached skin file and the item types with their templates,
    // so the next build starts afresh.
    static void releaseSkinCache();
    // A new top-level panel for the handler built and shown from the named
    // object of the skin file; null (nothing left over) when that fails.
    static ZuGuiPanel* buildPanel(IGuiPanelItemHandler* handler, const QString& fileName,
                                  const QString& panelName);

    // Proportional scaling of the controls to the panel's size, once per
    // build; off unless switched on.
    void scaleControls();
    void setScaleContents(bool on) { m_scaleContents = on; }
    bool scaleContents() const { return m_scaleContents; }
    // Factor of the last scaling pass; 1 before any.
    double scale() const { return m_scale; }
    // Whether a scaling pass ran since the last build.
    bool isScaled() const { return m_scaled; }

    // The owner's handler (not owned; may be null).
    IGuiPanelItemHandler* handler() const { return m_handler; }
    // Size the panel fixed itself to after its last build; (-1, -1) before.
    QSize designSize() const { return m_designSize; }
    // The widgets the last build created, in creation order, and their
    // geometry right after creation.
    QList<QWidget*> itemWidgets() const;
    QList<QRect> itemGeometries() const;

protected:
    // Fixes the panel to its new size, then scales the controls.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ItemRecord
    {
        QPointer<QWidget> widget;
        QRect geometry;
    };

    void createItems(const QDomElement& object);

    QSize m_designSize{-1, -1};
    std::vector<ItemRecord> m_items;
    double m_scale = 1.0;
    IGuiPanelItemHandler* m_handler = nullptr;
    bool m_scaleContents = false;
    bool m_scaled = false;
};
