#pragma once

#include "framework/zuobject.h"

#include <QObject>
#include <QPointer>

// Waveform overview image of a media file.
class ZuMediaImage : public QObject, public ZuObject
{
    Q_OBJECT

public:
    // The file is followed, not owned.
    explicit ZuMediaImage(QObject* mediaFile);

    // The media file, or null once it is gone.
    QObject* mediaFile() const { return m_mediaFile.data(); }
    // Asks the media file, while it exists, for its overview image again.
    virtual void refresh();

private:
    QPointer<QObject> m_mediaFile;
};
