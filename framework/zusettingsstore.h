#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's settings store: the INI file of the user's scope named after
// the Qt application's organisation and application. Every part of the
// program opens it here. A file that does not read cleanly is never written
// over blind: it is copied aside first (next to it, with ".unreadable-" and a
// digest of its contents appended), then rewritten with what could be read.
class ZuSettingsStore
{
public:
    // Opens the store; a file that does not read cleanly is kept aside
    // first and the problem logged (qWarning).
    static std::unique_ptr<QSettings> open();
    // Writes pending changes; false, with a warning, when they could not be
    // written, and then why in the system's words when why is given.
    static bool save(QSettings& settings, QString* why = nullptr);

    // Where open keeps a copy of the unreadable file at path with these
    // contents.
    static QString backupPath(const QString& path, const QByteArray& contents);
};
