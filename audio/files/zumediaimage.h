#pragma once

#include "framework/zuobject.h"

#include <QColor>
#include <QList>
#include <mutex>
#include <QObject>
#include <QPointer>

class QRegion;
class QWidget;
class ZuMediaImageSection;

// Waveform overview of a media file, painted by the views for a time window
// at their zoom. It keeps sections of up to 180 seconds, each holding a
// picture that its own thread renders, and draws their pictures scaled
// into the widget. GUI thread, except where said.
class ZuMediaImage : public QObject, public ZuObject
{
    Q_OBJECT

public:
    // Sections start on multiples of kSectionAlign seconds and are at most
    // kSectionLength long; a shorter remainder is stretched.
    static constexpr double kSectionAlign = 60.0;
    static constexpr double kSectionLength = 180.0;

    // The file is followed, not owned.
    explicit ZuMediaImage(QObject* mediaFile);
    // Stops and deletes the sections.
    ~ZuMediaImage() override;

    // Deletes the sections and follows another file.
    virtual void setMediaFile(QObject* mediaFile);
    // The media file, or null once it is gone.
    virtual QObject* mediaFile() const;
    // The file's own image for the views.
    virtual ZuMediaImage* fileImage() const;
    // Whether a section renders; any thread for audio images.
    virtual bool isBusy() const;
    // A new colour makes the next paint build new sections.
    virtual void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // Asks the media file, while it exists, for its overview image again.
    virtual void refresh();

    // Draws start to end seconds into the whole rectangle of target (from
    // its paint event), clipped to clip, at the given resolution.
    virtual void paint(QWidget* target, const QRegion& clip, double start, double end, double pixelsPerSecond,
                       double height);

    // The sections in list order (tests and views).
    QList<ZuMediaImageSection*> sections() const;

signals:
    void imageChanged(ZuMediaImage* image);

public slots:
    // A section has a new picture.
    void sectionChanged(ZuMediaImageSection* section);

protected:
    // Replaces the sections whose start is the aligned start of from and
    // covers from to to with new ones.
    virtual void createSections(double from, double to, double pixelsPerSecond, double height, const QColor& color);
    // A new section for this image's media type; base: none.
    virtual ZuMediaImageSection* makeSection(double start, double length, double pixelsPerSecond, double height,
                                             const QColor& color);
    // Stops and deletes every section; for destructors of derived images.
    void deleteSections();

private:
    mutable std::mutex m_mutex;
    QList<ZuMediaImageSection*> m_sections;
    QPointer<QObject> m_mediaFile;
    QColor m_color;
    bool m_dirty = false;
};
