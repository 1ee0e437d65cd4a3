#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class QColor;
class QFont;
class QUuid;
class QWidget;

// Product version of a file: major, minor and micro number.
struct ZuVersionInfo
{
    int major = 1;
    int minor = 0;
    int micro = 0;
};

// Message boxes and text input. Icons are Qt's message box icon numbers,
// buttons Qt's standard button values. While a box responder is installed
// the responder answers instead of a modal loop.

// Shows a modal box centred over the anchor (may be null) with the standard
// buttons and one extra standard button (0 for none); answers the button pressed.
int showMessageBox(int icon, QWidget* anchor, const QString& title, const QString& text,
                   int buttons, int extraButton = 0);
// showMessageBox with the warning icon.
int showWarningMessage(QWidget* anchor, const QString& title, const QString& text,
                       int buttons, int extraButton = 0);
// showWarningMessage with the text as markup. Only for texts of our own
// whose arguments went through toHtmlEscaped.
int showRichWarningMessage(QWidget* anchor, const QString& title, const QString& text,
                           int buttons, int extraButton = 0);
// A modal box with buttons of their own texts (action role) before the
// standard buttons; answers the index of the named button pressed, or -1.
int showChoiceBox(int icon, QWidget* anchor, const QString& title, const QString& text,
                  const QStringList& namedButtons, int buttons);
// Modal one-line text input (echo mode as QLineEdit::EchoMode); an empty text when cancelled.
QString getTextInput(QWidget* parent, const QString& title, const QString& label, int echoMode = 0);
// Modal dialog that asks for a file to save to, starting in the folder; an
// empty path when cancelled.
QString getSaveFilePath(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
// Modal dialog that asks for an existing file to open, starting in the
// folder; an empty path when cancelled.
QString getOpenFilePath(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
// Modal dialog that asks for an existing folder, starting in the folder; an
// empty path when cancelled.
QString getDirectoryPath(QWidget* parent, const QString& title, const QString& folder);
// The standard colour dialog starting at the colour; an invalid colour when
// cancelled.
QColor getColor(const QColor& initial, QWidget* parent, const QString& title);

// Folders and paths.

// Folder of the running executable.
QString applicationDirPath();
// Creates the folder with all missing parents; false for an empty path or on failure.
bool ensureDirectory(const QString& path);
// Replaces the file with the bytes, written beside it and swapped in: a
// failed write (a full disk included) keeps the old file and, when error is
// given, says why in the system's words. The folder must exist.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The writable application data folder with "_64" appended, created when missing.
QString appDataPath64();
// Reads a whole regular file of at most maxBytes (and at most 1 GiB); false
// for a missing or unreadable path, anything that is no regular file (a FIFO
// would block the caller), or a larger file. Never blocks on the file's kind.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes);
// The user's writable documents folder.
QString documentsPath();
// Absolute paths of the direct, non-hidden sub-folders of a folder.
QStringList subDirectories(const QString& path);
// Removes a folder with its contents; symbolic links are removed as links,
// never followed. False when the folder is missing or remains.
bool removeDirectory(const QString& path);
// Removes the leading blanks of the text and of each "/"-separated part.
QString normalizePath(const QString& path);
// Makes the file-name part of a path safe; the folder part is kept.
QString cleanFileName(const QString& path);
// A name from a document or a peer as one safe path part: separators become
// "-", the file-name rules apply, and a name of dots alone becomes
// "untitled", so it never names a folder above. Empty stays empty.
QString cleanPathPart(const QString& name);
// The absolute, cleaned path with the symbolic links of its existing part
// resolved; the part that does not exist yet is appended as it is.
QString canonicalPath(const QString& path);
// Whether the path lies in the folder (or is the folder), links resolved
// (canonicalPath).
bool liesWithinFolder(const QString& path, const QString& folder);

// Screen.

// The largest device pixel ratio of the screens; 1 without a GUI application.
float displayScaleFactor();

// Time. The counters run from the moment the library was loaded.

// Milliseconds since 1970-01-01 UTC as decimal text.
QString timestampText();
// Monotonic nanoseconds; 0 when the counter cannot be read.
double currentTimeNs();
// Monotonic milliseconds for time-outs and spans; wraps after about 24.8 days.
qint32 currentTimeMs();
// Suspends the calling thread.
void sleepMs(int ms);

// Texts.

// "1.50 KB": steps of 1000, two decimals.
QString byteSizeText(quint64 bytes);
// Cuts the middle of a text longer than the maximum (maximum of 8 or more).
QString elideText(const QString& text, int maximum);
// The text's first length UTF-16 units, one fewer where the cut would
// split a surrogate pair; the whole text when it is no longer.
QString leftWithoutSplitPair(const QString& text, int length);
// Cuts the middle of a text so it is narrower than the width in the font.
QString elideTextToWidth(const QString& text, const QFont& font, int width);
// The text after the first ": " (a device name's prefix); the whole text
// when it has none.
QString stripNamePrefix(const QString& text);
// Whether the text is well-formed XML whose elements nest no deeper than
// maxDepth. Reads without recursion, so it is safe to run on any input
// before handing it to a recursive parser such as QDomDocument.
bool xmlNestingWithin(const QByteArray& text, int maxDepth);
// Whether XML 1.0 can carry the code point (no controls but tab and line
// ends, no surrogates, no non-characters).
bool isXmlCharacter(uint code);
// The text with every character XML cannot carry replaced by U+FFFD, so a
// parser reads it back; the text itself when it has none.
QString xmlSafeText(const QString& text);

// Versions and ids.

// Reads "major[.minor[.micro]]"; the record is left unchanged on failure.
bool parseVersionNumber(const QString& text, ZuVersionInfo& version);
// The version a Linux library carries: in its file name ("libx.so.1.2.3",
// also through the symbolic link it is reached by) or in a version file
// beside it (the file's name + ".version", holding "1.2.3"). Sets ok only
// when it found one; 1.0.0 and ok untouched otherwise.
ZuVersionInfo fileVersionInfo(const QString& path, bool* ok = nullptr);
// Reads the first line of a version file's text; false for anything else.
bool parseVersionText(const QByteArray& text, ZuVersionInfo& version);
// A new id from a random UUID.
quint64 newUniqueId64();
// The id of a given UUID: its 32-bit field in the high half, then the two 16-bit fields.
quint64 uniqueId64FromUuid(const QUuid& uuid);
