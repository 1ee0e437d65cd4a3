#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class ZuAudioPluginView;

// The top-level window around a plug-in's editor widget; its client area
// follows the widget's size. Closing the last other window ends the program
// while it is open.
class ZuAudioPluginWindow : public QWidget
{
    Q_OBJECT

public:
    // A tool window only with a parent. The editor widget (may be null) is
    // placed at the top-left corner and shown; the window takes its size.
    ZuAudioPluginWindow(ZuAudioPluginView* editorWidget, QWidget* parent, int id, bool tool);

    ZuAudioPluginView* editorWidget() const;
    int id() const { return m_id; }

public slots:
    // The client area becomes width x height, fixed.
    virtual void plugSizeHasChanged(long width, long height);

signals:
    // Every hide: minimised or closed.
    void windowClosed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPoint m_position;
    QPointer<ZuAudioPluginView> m_editorWidget;
    long m_width = 0;
    long m_height = 0;
    int m_id = 0;
};
