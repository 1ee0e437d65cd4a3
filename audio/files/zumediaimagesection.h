#pragma once

#include "framework/zuobject.h"

#include <QImage>
#include <mutex>
#include <QPointer>
#include <QThread>

#include <atomic>

class QRegion;
class QWidget;

// Up to 180 seconds of a media file's overview as one picture. The picture
// is rendered on the section's own thread at the lowest priority and drawn
// scaled on the GUI thread; it is rendered again when the requested
// resolution leaves half to full of the drawn one. The GUI thread never
// waits for a render; destruction stops and joins the thread.
class ZuMediaImageSection : public QThread, public ZuObject
{
    Q_OBJECT

public:
    // Resolution limits of a picture.
    static constexpr double kMinPixelsPerSecond = 32.0;
    static constexpr double kMinHeight = 64.0;
    static constexpr double kMaxHeight = 512.0;
    static constexpr double kMaxWidth = 96000.0;

    ZuMediaImageSection(QObject* mediaFile, double start, double length, double pixelsPerSecond, double height);
    ~ZuMediaImageSection() override;

    // Section thread: the picture at a resolution; base: a null image.
    virtual QImage createImage(double pixelsPerSecond, double height);
    // GUI thread: draws the window start to end into the target's rectangle
    // (narrowed to the section), starting a render when the resolution
    // drifted too far; black until a picture exists.
    virtual void draw(QWidget* target, const QRegion& clip, double start, double end, double pixelsPerSecond,
                      double height);

    // The file, or null when gone (GUI thread).
    virtual QObject* mediaFile() const;
    virtual double drawnPixelsPerSecond() const;
    virtual double drawnHeight() const;
    virtual double start() const { return m_start; }
    virtual double length() const { return m_length; }
    virtual double end() const { return m_start + m_length; }
    virtual bool intersects(double start, double end) const { return m_start < end && this->end() > start; }
    virtual void requestAbort() { m_abort = true; }
    virtual bool abortRequested() const { return m_abort; }
    // Starts a render at the requested resolution unless one runs.
    virtual void render();

    // The resolution the next render uses.
    double requestedPixelsPerSecond() const;
    double requestedHeight() const;
    // A copy of the current picture.
    QImage picture() const;

signals:
    // Section thread: a new picture is in place.
    void sectionChanged(ZuMediaImageSection* section);

protected:
    void run() override;
    // Stops and joins the render; for destructors of derived sections.
    void stopRendering();

private:
    void requestResolution(double pixelsPerSecond, double height);

    const double m_start;
    const double m_length;
    mutable std::mutex m_mutex;
    QImage m_picture;
    double m_drawnPixelsPerSecond;
    double m_drawnHeight;
    double m_requestedPixelsPerSecond;
    double m_requestedHeight;
    QPointer<QObject> m_mediaFile;
    std::atomic<bool> m_abort{false};
    // Held by run; taken after a join so that the sanitizer sees the thread end.
    std::mutex m_runMutex;
};
