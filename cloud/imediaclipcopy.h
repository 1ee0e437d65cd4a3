#pragma once

#include <QObject>
#include <QString>

// The process object's side of the media synchronisation: it supplies media
// files to upload and takes copies of downloaded or present ones. Called on
// the synchronisation thread.
class IMediaClipCopy
{
public:
    // Path of the file that holds the named media; the name itself when
    // there is nothing to supply. replace asks to drop an existing local copy.
    virtual QString mediaSourceFile(const QString& mediaName, bool& replace) = 0;
    // Where a copy of the local file is wanted: the path itself or empty for none.
    virtual QString hostTargetFile(const QString& localPath) = 0;
    // A copy has been placed at a path hostTargetFile answered.
    virtual void mediaFileCopied(const QString& path) = 0;

protected:
    ~IMediaClipCopy() = default;
};

Q_DECLARE_INTERFACE(IMediaClipCopy, "com.tarvik.orvanta.IMediaClipCopy")
