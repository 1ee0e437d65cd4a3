#pragma once

#include "controls/zugradientframe.h"
#include "framework/zuobject.h"
#include "views/zumidiimage.h"

#include <QColor>
#include <QPoint>
#include <QPointer>

#include <functional>

class QBrush;
class QPainter;
class ZuMediaClip;
class ZuMediaImage;
class ZuMediaTrack;
class ZuMediaWorkspace;

class ZuTimelineView;

// The widget of one clip in its track's lane: placed from the clip's times
// at the ruler's scale, it draws the waveform or the notes, the frame, the
// edge handles, the fades and the name, and edits the clip with the mouse:
// start and end trims, fade lengths, clicks with the edit tool and drags of
// the selected clips. A finished trim or fade drag that changed the clip
// adds one undo point. The view goes when its clip goes.
class ZuMediaClipView : public ZuGradientFrame, public ZuObject
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 3;

    // What a press started; set until the next release.
    enum class EditMode { None, StartEdge, EndEdge, FadeIn, FadeOut };

    ZuMediaClipView(ZuObject* owner, QWidget* parent, ZuMediaClip* clip, ZuTimelineView* ruler);
    ~ZuMediaClipView() override;

    // Stored for the lane; the view's own drawing does not use it.
    virtual void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // The clip, or null once it is gone.
    virtual ZuMediaClip* clip() const;
    ZuMidiImage* midiImage() const { return m_midiImage; }
    EditMode editMode() const { return m_mode; }
    bool isDragArmed() const { return m_dragArmed; }
    // The clip's name with what the view says of an audio clip drawn
    // without a waveform image.
    QString caption(bool withImage) const;

public slots:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    virtual void clipChanged(ZuMediaClip* clip);
    virtual void clipDestroyed(QObject* object);
    virtual void clipColorChanged();
    // Places the view on the lane; a MIDI clip's image takes its size.
    virtual void timelineChanged();
    virtual void imageChanged(ZuMediaImage* image);

protected:
    // Outlines the clip; the brush for the edge zones.
    virtual QBrush drawFrame(QPainter* p);
    // Drawn between the ground and the frame; nothing here.
    virtual void paintContent(QPainter* p);

private:
    using Mode = EditMode;
    struct Snapshot
    {
        double time = 0.0;
        double duration = 0.0;
        double offset = 0.0;
        double fadeIn = 0.0;
        double fadeOut = 0.0;
        bool operator==(const Snapshot& other) const;
    };

    ZuMediaWorkspace* workspace() const;
    // Calls the workspace holding a reference to the view, and with
    // holdClip to the clip, touching neither afterwards once gone.
    void forwardToWorkspace(const std::function<void(ZuMediaWorkspace*)>& call, bool holdClip);
    // Ignores the event while the workspace runs a gesture.
    static bool ignoredForGesture(ZuMediaWorkspace* target, QMouseEvent* event);
    double xZoom() const;
    bool isMidi() const;
    // The zone a press at p starts, in the order start, end, fade-in, fade-out.
    Mode zoneAt(const QPoint& p) const;
    // False, with the message, when the clip's track belongs to another user.
    bool mayEdit() const;
    void pointerTime(double time);
    double quantizedShift(double seconds) const;
    void showEditPosition(double time);
    void trimStart(const QPoint& p);
    void trimEnd(const QPoint& p);
    Snapshot snapshot() const;

    QColor m_color;
    QPoint m_pressPoint;
    QPointer<ZuMediaClip> m_clip;
    QPointer<ZuTimelineView> m_ruler;
    QPointer<ZuMidiImage> m_midiImage;
    Snapshot m_pressState;
    Mode m_mode = Mode::None;
    bool m_dragArmed = false;
};
