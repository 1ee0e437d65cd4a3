#pragma once

#include "framework/zuobject.h"

#include <QFile>
#include <QString>

// The framework's file: a QFile that is also a named, reference-counted
// framework object, with typed reads and writes of 16- and 32-bit values
// and a copy that reports its progress.
class ZuFile : public QFile, public ZuObject
{
    Q_OBJECT

public:
    ZuFile(const QString& fileName, ZuObject* owner);

    // Typed values are little-endian in the file, big-endian while the flag
    // is set. Raw reads and writes are never swapped.
    bool swapBytes() const { return m_swapBytes; }
    void setSwapBytes(bool swap) { m_swapBytes = swap; }

    // Raw bytes; the count transferred (0 on failure).
    using QFile::read;
    using QFile::write;
    virtual int read(char* data, int length);
    virtual int write(const char* data, int length);

    // Typed values: true only when every byte of the value was transferred.
    virtual bool read(qint32& value);
    virtual bool read(quint32& value);
    virtual bool read(qint16& value);
    virtual bool read(quint16& value);
    virtual bool read(float& value);
    virtual bool write(const qint32& value);
    virtual bool write(const float& value);
    virtual bool write(const quint32& value);
    // Exactly 4 bytes; false, writing nothing, when the value needs more.
    virtual bool write(const long& value);
    virtual bool write(const qint16& value);
    virtual bool write(const quint16& value);

    // Writes out what the file holds back; false when the file did not take it.
    bool flush();
    // Why the last write or flush failed, as the system said (a full disk);
    // empty while none did.
    QString writeError() const;

    // The file's path made absolute.
    virtual QString absoluteFilePath() const;

    // Copies the file's bytes to the target path (truncating it) and reports
    // the progress through the application object. The file keeps its open
    // mode and position; true when every byte was copied.
    bool copy(const QString& targetPath);
    // copy, with the progress naming the file the user asked for where the
    // bytes go to a temporary file that is renamed into place afterwards.
    bool copyShownAs(const QString& targetPath, const QString& shownTargetPath);

private:
    template <typename T>
    bool readValue(T& value);
    template <typename T>
    bool writeValue(T value);

    // Keeps the system's reason of a write that fell short: the file's own
    // error tells none when the disk took part of it.
    void noteWriteFailure();

    bool m_swapBytes = false;
    int m_writeErrno = 0;
};
