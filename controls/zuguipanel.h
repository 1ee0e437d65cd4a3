#pragma once

#include "framework/zuobject.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QWidget>

class IGuiPanelItemHandler;

// A widget panel built from one named "object" of an XML skin; its items
// get their values from the item handler.
class ZuGuiPanel : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    // Starts hidden; a build shows it when asked.
    ZuGuiPanel(IGuiPanelItemHandler* handler, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(), ZuObject* owner = nullptr);
    ~ZuGuiPanel() override;

    // Reads the skin file (a disk or resource path, through the skin cache)
    // and builds the named panel; false when the file cannot be read or the
    // skin has no such panel.
    virtual bool buildFromFile(const QString& fileName, const QString& panelName, bool show);
    // Builds the named panel from skin text already in memory.
    virtual bool buildFromSkin(const QByteArray& content, const QString& panelName, bool show);

    // Drops the cached skin file, so the next build reads afresh.
    static void releaseSkinCache();
    // A new top-level panel for the handler built and shown from the named
    // object of the skin file; null (nothing left over) when that fails.
    static ZuGuiPanel* buildPanel(IGuiPanelItemHandler* handler, const QString& fileName,
                                  const QString& panelName);

    // The owner's handler (not owned; may be null).
    IGuiPanelItemHandler* handler() const { return m_handler; }
    // Size the panel fixed itself to after its last build; (-1, -1) before.
    QSize designSize() const { return m_designSize; }

private:
    QSize m_designSize{-1, -1};
    IGuiPanelItemHandler* m_handler = nullptr;
};
