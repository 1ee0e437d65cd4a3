#pragma once

#include "framework/zuobject.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QGuiValue;
class QImage;

// The time ruler above the lanes. It owns the horizontal view of the
// project ("xZoom" pixels per second, "xOffset" seconds at the left edge)
// and the lane height "yZoom", draws ticks and labels in seconds or bars,
// the cycle range and the play position, locates the transport, drags the
// markers and follows the play position. GUI thread.
class ZuTimelineView : public QWidget, public ZuObject
{
    Q_OBJECT

public:
    static constexpr int kZoomOutId = 11500;
    static constexpr int kZoomInId = 11501;
    static constexpr int kOffsetId = 11502;
    // Bounds the ruler holds its values to, whoever sets them.
    static constexpr double kMinimumZoom = 0.05;
    static constexpr double kMaximumZoom = 185.0;
    static constexpr double kDefaultZoom = 12.0;
    static constexpr double kMinimumLaneHeight = 19.0;
    static constexpr double kMaximumLaneHeight = 500.0;

    ZuTimelineView(QWidget* parent, ZuObject* owner);
    ~ZuTimelineView() override;

    // Scale.
    double offset() const;
    double xAt(double t) const;
    double timeAt(double x) const;
    double visibleEndTime() const;
    double pixelsPerSecond() const { return m_pixelsPerSecond; }
    double secondsPerPixel() const { return m_secondsPerPixel; }
    double tickInterval() const { return m_tickInterval; }
    int quarterNotesPerTick() const { return m_quarterNotesPerTick; }
    // The largest view offset; 0 is no limit.
    void setMaximumOffset(double maximum);
    double maximumOffset() const { return m_maximumOffset; }

    // The values: "xZoom", "xZoomIn", "xZoomOut", "xOffset", the display
    // mode (not 0: bars) and "yZoom".
    QGuiValue* xZoomValue() const { return m_xZoom; }
    QGuiValue* zoomInValue() const { return m_zoomIn; }
    QGuiValue* zoomOutValue() const { return m_zoomOut; }
    QGuiValue* offsetValue() const { return m_xOffset; }
    QGuiValue* displayModeValue() const { return m_displayMode; }
    QGuiValue* yZoomValue() const { return m_yZoom; }

    // Colours in member order: ticks and labels, marker, background, cycle range.
    void setColors(const QColor& ticks, const QColor& marker, const QColor& background, const QColor& cycle);
    QColor tickColor() const { return m_tickColor; }
    QColor markerColor() const { return m_markerColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor cycleColor() const { return m_cycleColor; }

    // Recomputes the scale from "xZoom", the display mode and the font.
    void updateScale();
    // Draws ticks, labels and the cycle range into the image.
    void renderImage();
    // Moves the offset after the play position.
    void followPosition();
    // Centres the view on the play position while it scrolls along.
    void centreOnPosition();
    // The rendered ruler.
    const QImage* image() const { return m_image; }

    // The scale's pure figures.
    // One zoom step in or out, held to [kMinimumZoom, maximum].
    static double zoomStep(double zoom, bool zoomIn, double maximum = kMaximumZoom);
    // Seconds between labels in clock display for a label half width.
    static double clockTickInterval(int halfLabelWidth, double xZoom);
    // Quarter notes between labels in bars display.
    static int barsTickQuarterNotes(int halfLabelWidth, double quarterNotesPerPixel, double quarterNotesPerBar,
                                    double denominator);
    struct Follow
    {
        double position = 0.0;
        double offset = 0.0;
        int width = 0;
        double secondsPerPixel = 1.0;
        double maximumOffset = 0.0;
        bool stationary = false;
        bool autoScroll = false;
        bool running = false;
    };
    // The offset that keeps the play position in view.
    static double followOffset(const Follow& follow);
    // A finite value held to the bounds; a value that is not finite gives fallback.
    static double held(double value, double minimum, double maximum, double fallback);

signals:
    void scaleChanged();
    void offsetChanged();

public slots:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void valueChanged(QGuiValue* value);

private:
    QGuiValue* makeValue(const QString& name, double initial);
    void zoomStepRequested(QGuiValue* trigger, bool zoomIn);
    void offsetRequested();
    // Holds a value to its bounds; true when it had to change it.
    bool holdValue(QGuiValue* value, double minimum, double maximum, double fallback);
    double quantizedTimeAt(int x) const;
    bool stationary() const;
    bool autoScroll() const;
    void restartIfRunning(bool wasRunning);

    double m_maximumOffset = 0.0;
    double m_lastPosition = -10000000.0;
    double m_tickInterval = 1.0;
    double m_secondsPerPixel = 1.0;
    double m_quarterNotesPerPixel = 2.0;
    double m_pixelsPerSecond = 1.0;
    double m_rangeStartTime = 0.0;
    double m_rangeStartMarker1 = 0.0;
    double m_maximumZoom = kMaximumZoom;
    QGuiValue* m_xZoom = nullptr;
    QGuiValue* m_zoomIn = nullptr;
    QGuiValue* m_zoomOut = nullptr;
    QGuiValue* m_xOffset = nullptr;
    QGuiValue* m_displayMode = nullptr;
    QGuiValue* m_yZoom = nullptr;
    QImage* m_image = nullptr;
    QFont m_font;
    QColor m_tickColor;
    QColor m_markerColor;
    QColor m_backgroundColor;
    QColor m_cycleColor;
    int m_quarterNotesPerTick = 2;
    int m_labelWidth = 0;
    int m_updateDepth = 0;
    bool m_draggingMarker1 = false;
    bool m_draggingMarker2 = false;
    bool m_draggingRange = false;
};
