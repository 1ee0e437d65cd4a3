/*
 * Free helper functions shared by the program: message, input, file and colour dialogs, file and
 * path handling, time, text shortening, XML checks, version numbers and unique ids. The dialog
 * functions take one path: an active ZuBoxResponder answers first, then a missing widget
 * application yields a "nobody answered" value, and only then is a modal Qt dialog shown. Path
 * functions build on each other, with removeDirectory and removeEntry calling each other to walk a
 * tree, and cleanPathPart and liesWithinFolder resting on cleanFileName and canonicalPath. Apart
 * from the clock's start value and scale, the helpers here keep no changing state between calls.
 */
#include "framework/zuutilities.h"

#include "framework/bridgemessagebox.h"
#include "framework/zuboxresponder.h"
#include "framework/zusavefile.h"
#include "platform/zuperformancecounter.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWarningIcon = 2; // QMessageBox::Warning
constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kMillisecondsPerNanosecond = 1e-6;
constexpr double kSizeStep = 1000.0;
constexpr int kSizeDecimals = 2;
// A byte array holds a little under 2 GiB; larger files are refused.
constexpr qint64 kMaxReadableFileBytes = qint64(1) << 30;
// With 8, two characters stay on each side of the dots; for a smaller limit elideText returns the
// text whole.
constexpr int kMinimumElideLength = 8;
constexpr int kVersionParts = 3;
// A version file holds one short line; anything longer is not one.
constexpr qint64 kVersionFileLimit = 64;
const QString kVersionFileSuffix = QStringLiteral(".version");
const QString kEllipsis = QStringLiteral("...");
const QString kNamePrefixSeparator = QStringLiteral(": ");
const QString kUntitled = QStringLiteral("untitled");
const QString kAppDataSuffix = QStringLiteral("_64");
// Punctuation a cleaned file name keeps (the blank among it).
const QString kFileNamePunctuation = QStringLiteral("^'@{}[],$=!-#()%.+~ _");

// Counter value when the library was loaded: time stamps count from here, so a
// long machine uptime does not push the 32-bit millisecond count out of range.
qint64 loadTicks()
{
    qint64 ticks = 0;
    ZuPerformanceCounter::query(&ticks);
    return ticks;
}
const qint64 kLoadTicks = loadTicks();

// 0 until the first call of currentTimeNs; every thread computes the same value.
std::atomic<double> timerScale{0.0};

// Works on single UTF-16 units, so one unit gives one character: a character outside the basic
// plane becomes "--", and a letter followed by a separate combining diaeresis becomes the letter
// and "-". Only the precomposed umlauts are mapped to their base letter.
QChar cleanedFileNameChar(QChar c)
{
    const ushort u = c.unicode();
    // The ASCII bound comes first because isLetterOrNumber also accepts letters and digits of
    // other scripts.
    if (u < 0x80 && (c.isLetterOrNumber() || kFileNamePunctuation.contains(c)))
        return c;
    switch (u) {
    case 0x00C4: return QLatin1Char('A'); // A with diaeresis
    case 0x00E4: return QLatin1Char('a');
    case 0x00D6: return QLatin1Char('O');
    case 0x00F6: return QLatin1Char('o');
    case 0x00DC: return QLatin1Char('U');
    case 0x00FC: return QLatin1Char('u');
    default: return QLatin1Char('-');
    }
}

// Removes one entry of a folder being emptied: links and files are unlinked,
// real sub-folders recursed into.
bool removeEntry(const QFileInfo& entry)
{
    // The link test has to come first: isDir follows links, so a link to a folder would otherwise
    // be recursed into and its target emptied.
    if (entry.isSymLink() || !entry.isDir())
        return QFile::remove(entry.absoluteFilePath());
    return removeDirectory(entry.absoluteFilePath());
}

// A QCoreApplication or QGuiApplication is not enough for widgets. Without any application object
// the cast gets null and the answer is false as well.
bool hasWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Fills in what both kinds of message box share; showBox adds the extra button and the text
// format, showChoiceBox the named buttons.
ZuBoxRequest messageBoxRequest(int icon, const QString& title, const QString& text, int buttons)
{
    ZuBoxRequest request;
    request.kind = ZuBoxRequest::MessageBox;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    return request;
}

// A message box set up as the box functions show it.
void setUpBox(BridgeMessageBox& box, int icon, const QString& title, const QString& text,
              bool richText = false)
{
    box.setIcon(static_cast<QMessageBox::Icon>(icon));
    box.setWindowTitle(title);
    // Texts may come from the cloud service or other users: never markup,
    // unless the caller escaped every argument.
    box.setTextFormat(richText ? Qt::RichText : Qt::PlainText);
    box.setText(text);
}

// Returns the value of the pressed standard button, or extraButton when that one was pressed. The
// responder is asked before the application check, so it can answer in a process that has no
// widgets at all.
int showBox(int icon, QWidget* anchor, const QString& title, const QString& text, int buttons,
            int extraButton, bool richText)
{
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request = messageBoxRequest(icon, title, text, buttons);
        request.extraButton = extraButton;
        request.richText = richText;
        return ZuBoxResponder::answer(request).button;
    }
    // Without a widget application no box can be made (Qt would abort); nobody
    // was asked, so no button was pressed.
    if (!hasWidgetApplication())
        return 0;

    BridgeMessageBox box(anchor);
    setUpBox(box, icon, title, text, richText);
    box.setStandardButtons(static_cast<QMessageBox::StandardButtons>(buttons));
    // Added after setStandardButtons, since that call replaces the standard buttons already in the
    // box and would drop this one.
    QAbstractButton* extra = nullptr;
    if (extraButton != 0)
        extra = box.addButton(static_cast<QMessageBox::StandardButton>(extraButton));
    const int result = box.exec();
    // The extra button is recognised by its object, so its value is returned whatever exec reports
    // for it.
    if (extra && box.clickedButton() == extra)
        return extraButton;
    return result;
}

} // namespace

int showMessageBox(int icon, QWidget* anchor, const QString& title, const QString& text,
                   int buttons, int extraButton)
{
    return showBox(icon, anchor, title, text, buttons, extraButton, false);
}

int showWarningMessage(QWidget* anchor, const QString& title, const QString& text, int buttons,
                       int extraButton)
{
    return showMessageBox(kWarningIcon, anchor, title, text, buttons, extraButton);
}

int showRichWarningMessage(QWidget* anchor, const QString& title, const QString& text, int buttons,
                           int extraButton)
{
    return showBox(kWarningIcon, anchor, title, text, buttons, extraButton, true);
}

// Returns the position in namedButtons of the chosen button, or -1 when a standard button was
// pressed, nothing was chosen or no box could be shown. The caller therefore cannot tell which of
// the standard buttons it was.
int showChoiceBox(int icon, QWidget* anchor, const QString& title, const QString& text,
                  const QStringList& namedButtons, int buttons)
{
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request = messageBoxRequest(icon, title, text, buttons);
        request.namedButtons = namedButtons;
        // The responder names its choice by text, so of two buttons with the same text the first
        // is reported; the real box below compares button objects and keeps them apart.
        return namedButtons.indexOf(ZuBoxResponder::answer(request).namedButton);
    }
    if (!hasWidgetApplication())
        return -1;

    BridgeMessageBox box(anchor);
    setUpBox(box, icon, title, text);
    QList<QAbstractButton*> named;
    for (const QString& name : namedButtons)
        named.append(box.addButton(name, QMessageBox::ActionRole));
    // This replaces standard buttons only; the named ones added above with a role of their own
    // stay.
    box.setStandardButtons(static_cast<QMessageBox::StandardButtons>(buttons));
    // The layout now dictates the size: the box fits its contents and the user cannot resize it.
    box.layout()->setSizeConstraint(QLayout::SetFixedSize);
    box.exec();
    return named.indexOf(box.clickedButton());
}

// Cancelling gives an empty string, and so does accepting an empty line, so callers cannot rely on
// isEmpty to tell the two apart. The echo mode is not part of the request a responder sees.
QString getTextInput(QWidget* parent, const QString& title, const QString& label, int echoMode)
{
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request;
        request.kind = ZuBoxRequest::TextInput;
        request.title = title;
        request.text = label;
        const ZuBoxAnswer answer = ZuBoxResponder::answer(request);
        return answer.accepted ? answer.text : QString();
    }
    if (!hasWidgetApplication())
        return QString();

    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, label,
                                               static_cast<QLineEdit::EchoMode>(echoMode),
                                               QString(), &accepted);
    return accepted ? text : QString();
}

namespace {

// The file dialogs: the responder answers while installed.
QString askForFilePath(ZuBoxRequest::Kind kind, QWidget* parent, const QString& title, const QString& folder,
                       const QString& filter)
{
    // The start folder travels in the request's text field, and the chosen path comes back in the
    // answer's text. A refusal gives an empty string, as cancelling the real dialog does.
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request;
        request.kind = kind;
        request.title = title;
        request.text = folder;
        request.filter = filter;
        const ZuBoxAnswer answer = ZuBoxResponder::answer(request);
        return answer.accepted ? answer.text : QString();
    }
    if (!hasWidgetApplication())
        return QString();
    // Any kind other than SaveFile and Directory ends in the open dialog. The folder dialog has no
    // use for the filter, which is why getDirectoryPath passes an empty one.
    switch (kind) {
    case ZuBoxRequest::SaveFile:
        return QFileDialog::getSaveFileName(parent, title, folder, filter);
    case ZuBoxRequest::Directory:
        return QFileDialog::getExistingDirectory(parent, title, folder, QFileDialog::ShowDirsOnly);
    default:
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }
}

} // namespace

QString getSaveFilePath(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return askForFilePath(ZuBoxRequest::SaveFile, parent, title, folder, filter);
}

QString getOpenFilePath(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return askForFilePath(ZuBoxRequest::OpenFile, parent, title, folder, filter);
}

QString getDirectoryPath(QWidget* parent, const QString& title, const QString& folder)
{
    return askForFilePath(ZuBoxRequest::Directory, parent, title, folder, QString());
}

// An invalid colour means that nothing was chosen: Qt's dialog returns one on cancel, and so does
// the case without a widget application. Callers should test isValid before using the result. A
// responder's colour is passed on as it is.
QColor getColor(const QColor& initial, QWidget* parent, const QString& title)
{
    if (ZuBoxResponder::isActive()) {
        ZuBoxRequest request;
        request.kind = ZuBoxRequest::ColorDialog;
        request.title = title;
        request.color = initial;
        return ZuBoxResponder::answer(request).color;
    }
    if (!hasWidgetApplication())
        return QColor();
    return QColorDialog::getColor(initial, parent, title);
}

QString applicationDirPath()
{
    // The qualified name matters: unqualified, the call would go to this function again. Qt's
    // version needs an application object, hence the check.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object the executable is still known to the kernel.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

bool ensureDirectory(const QString& path)
{
    // An existing folder is success. When a file already has this name, isDir is false and mkpath
    // fails, so the result is false.
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(path);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // The steps run in order and the first failure skips the rest, so nothing is committed after a
    // failed write. The error text is fetched while the file object still exists; on success
    // *error is left alone.
    ZuSaveFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

QString appDataPath64()
{
    // The suffix extends the name of the last folder and does not add a level: ".../App" becomes
    // ".../App_64".
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + kAppDataSuffix;
    ensureDirectory(path);
    return path;
}

// Reads at most maxBytes, capped at 1 GiB, and refuses a larger file instead of cutting it. *bytes
// is assigned only at the end, so it keeps its old value on failure. Files that report size 0,
// such as those under /proc, give an empty array and true.
bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    if (path.isEmpty() || !bytes)
        return false;
    // Opened without blocking and checked on the open descriptor, so a FIFO
    // swapped in after a look at the path cannot hang the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A folder can also be opened for reading, so the type is checked here too. The size limit is
    // what keeps the later casts of st_size to int in range.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > std::min(maxBytes, kMaxReadableFileBytes)) {
        ::close(fd);
        return false;
    }
    // After a successful open, AutoCloseHandle makes this object the descriptor's owner, and every
    // later return closes it. Until then each early return has to close it by hand.
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // The size fstat gave: bytes appended later are not read.
    QByteArray data(int(info.st_size), Qt::Uninitialized);
    // A read may deliver less than asked for, so the loop goes on until the array is full. A read
    // of 0 means the file has shrunk since fstat; that is not an error.
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 got = file.read(data.data() + done, data.size() - done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += got;
    }
    // Cuts off the part that was never filled, which would otherwise hold uninitialised memory.
    data.truncate(int(done));
    *bytes = data;
    return true;
}

QString documentsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Gives absolute paths in no particular order. Hidden folders are left out, while links to folders
// are included, unlike in the walk of removeDirectory. A path that is no folder gives an empty
// list.
QStringList subDirectories(const QString& path)
{
    QStringList result;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return result;
    const QDir dir(QFileInfo(path).absoluteFilePath());
    const QString prefix = dir.absolutePath() + QLatin1Char('/');
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        result.append(prefix + name);
    return result;
}

// Deletes depth first and stops at the first entry that cannot be removed; what was deleted by
// then stays deleted. True means that the folder itself is gone.
bool removeDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    // Without a trailing "/" a link names itself rather than its target.
    const QFileInfo root(QDir::cleanPath(path));
    // A link to a folder goes as a link; the folder it points at is not ours to empty.
    if (root.isSymLink())
        return root.isDir() && QFile::remove(root.absoluteFilePath());
    if (!root.isDir())
        return false;

    QDir dir(root.absoluteFilePath());
    // Real sub-folders first (hidden ones are left), then files and links,
    // hidden ones included. Links are never listed as folders to walk into.
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& folder : folders) {
        if (!removeEntry(folder))
            return false;
    }
    // Listed anew once the sub-folders are gone. QDir::System brings in broken links, sockets and
    // FIFOs, any of which would keep the folder from being empty.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            continue; // a hidden sub-folder: left in place, so the folder stays
        if (!removeEntry(entry))
            return false;
    }
    // rmdir takes only an empty folder, so a hidden sub-folder left above makes the result false
    // although the visible contents are gone.
    return dir.rmdir(dir.absolutePath());
}

// Drops blanks at the start of each path part and keeps those at its end: " docs/ a b /c" becomes
// "docs/a b /c". Empty parts survive the split and join, so a leading "/" stays.
QString normalizePath(const QString& path)
{
    auto trimStart = [](const QString& text) {
        int i = 0;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        return text.mid(i);
    };
    QStringList parts = trimStart(path).split(QLatin1Char('/'));
    for (QString& part : parts)
        part = trimStart(part);
    return parts.join(QLatin1Char('/'));
}

// Changes only the part after the last "/"; the folder in front is returned as given. "x/a..b"
// becomes "x/a.-b". A path ending in "/" has no name to clean and comes back unchanged, while a
// name of blanks without a folder becomes "untitled".
QString cleanFileName(const QString& path)
{
    if (path.isEmpty())
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);

    QString cleaned;
    cleaned.reserve(name.size());
    QChar previous = QLatin1Char(' ');
    for (const QChar c : name) {
        // A second dot in a row would make ".." and climb out of the folder.
        if (c == QLatin1Char('.') && previous == QLatin1Char('.')) {
            cleaned.append(QLatin1Char('-'));
            // Remembering the "-" lets a third dot stand again: "..." becomes ".-.", which still
            // has no two dots in a row.
            previous = QLatin1Char('-');
            continue;
        }
        cleaned.append(cleanedFileNameChar(c));
        previous = c;
    }
    // simplified also removes blanks at both ends and reduces runs of them to one, so different
    // names can end up the same.
    const QString result = folder + cleaned.simplified();
    return result.isEmpty() ? kUntitled : result;
}

// Makes one path component out of any text. Separators are replaced before cleanFileName runs,
// which would otherwise take everything up to the last "/" for a folder and leave it uncleaned:
// "a/b" becomes "a-b". Blank input gives an empty string, not "untitled".
QString cleanPathPart(const QString& name)
{
    QString part = name.trimmed();
    if (part.isEmpty())
        return part;
    part.replace(QLatin1Char('/'), QLatin1Char('-'));
    part.replace(QLatin1Char('\\'), QLatin1Char('-'));
    part = cleanFileName(part);
    // A lone "." passes cleanFileName but would name the current folder, so it is replaced.
    const bool onlyDots = std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c == QLatin1Char('.'); });
    return onlyDots ? kUntitled : part;
}

QString canonicalPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Walk up to the deepest part that exists and resolve its links.
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return existing;
        missing.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return QString();
    for (const QString& part : qAsConst(missing))
        resolved += QLatin1Char('/') + part;
    return resolved;
}

bool liesWithinFolder(const QString& path, const QString& folder)
{
    // The folder has to exist, since canonicalFilePath is empty otherwise; the path need not,
    // because canonicalPath resolves as much of it as exists. The folder itself counts as within.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty())
        return false;
    const QString resolved = canonicalPath(path);
    // Comparing with a trailing "/" keeps /data/ab from counting as part of /data/a. The root
    // folder already ends in one, and a second would match nothing.
    return resolved == root || resolved.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

float displayScaleFactor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0f;
    return static_cast<float>(qGuiApp->devicePixelRatio());
}

// Milliseconds since the epoch, so two calls within the same millisecond give the same text.
QString timestampText()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

double currentTimeNs()
{
    // Relaxed order is enough: the scale is a single value with no other data depending on it, and
    // threads racing here store the same number. A failed frequency query is not stored, so the
    // next call tries again.
    double scale = timerScale.load(std::memory_order_relaxed);
    if (scale == 0.0) {
        const qint64 frequency = ZuPerformanceCounter::frequency();
        if (frequency <= 0)
            return 0.0;
        scale = kNanosecondsPerSecond / static_cast<double>(frequency);
        timerScale.store(scale, std::memory_order_relaxed);
    }
    qint64 ticks = 0;
    if (!ZuPerformanceCounter::query(&ticks))
        return 0.0;
    // The tick difference is taken in integers before the conversion, so a large counter value
    // costs the double no precision.
    return static_cast<double>(ticks - kLoadTicks) * scale;
}

qint32 currentTimeMs()
{
    // Wraps instead of overflowing: spans measured across the wrap stay right.
    const qint64 ms = static_cast<qint64>(currentTimeNs() * kMillisecondsPerNanosecond);
    // Going through quint32 keeps the low 32 bits. After 2^31 ms, about 24.8 days, the value turns
    // negative.
    return static_cast<qint32>(static_cast<quint32>(ms));
}

void sleepMs(int ms)
{
    // A negative number cast to unsigned long would become an enormous sleep.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

QString byteSizeText(quint64 bytes)
{
    static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
    constexpr int kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);
    double x = static_cast<double>(bytes);
    int unit = 0;
    // Divides by 1000, not 1024: 1500000 takes two steps and gives "1.50 MB". The second condition
    // keeps the index inside the table, so huge values stay in PB.
    while (x >= kSizeStep && unit + 1 < kUnitCount) {
        x /= kSizeStep;
        ++unit;
    }
    return QString::number(x, 'f', kSizeDecimals) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString elideText(const QString& text, int maximum)
{
    if (text.size() <= maximum || maximum < kMinimumElideLength)
        return text;
    // The integer division can leave the result one short of the maximum: for 10 it keeps 3 on
    // each side, 9 characters in all.
    const int keep = (maximum - kEllipsis.size()) / 2;
    return text.left(keep) + kEllipsis + text.right(keep);
}

QString leftWithoutSplitPair(const QString& text, int length)
{
    if (length < 0 || text.size() <= length)
        return text;
    // length is below the text's size here, so both accesses are in range. For "a" followed by a
    // surrogate pair and length 2, the cut moves back to 1 and the half pair is dropped.
    if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

QString stripNamePrefix(const QString& text)
{
    // Cuts at the first separator only: "A: b: c" gives "b: c". A colon without a blank after it
    // does not count.
    const int at = text.indexOf(kNamePrefixSeparator);
    return at < 0 ? text : text.mid(at + kNamePrefixSeparator.size());
}

QString elideTextToWidth(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    // The comparison is strict, so a text exactly as wide as the limit is shortened too. A
    // negative width means no limit.
    if (width < 0 || metrics.horizontalAdvance(text) < width)
        return text;
    QString previous;
    // Past half the text the candidates only grow; stop there at the latest.
    for (int keep = 1; keep <= text.size(); ++keep) {
        // Each round keeps one more character on both sides, and the last candidate that was
        // narrower than the limit wins. If even one character per side is too wide, the result is
        // empty.
        const QString candidate = text.left(keep) + kEllipsis + text.right(keep);
        if (metrics.horizontalAdvance(candidate) >= width)
            return previous;
        previous = candidate;
    }
    return previous;
}

// Counts open elements, so "<a><b/></a>" reaches depth 2. Malformed or truncated text gives false
// as well, so false alone does not prove that the nesting is too deep.
bool xmlNestingWithin(const QByteArray& text, int maxDepth)
{
    QXmlStreamReader reader(text);
    // Undeclared prefixes would be an error with namespace processing on; here they are read as
    // part of the name.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

bool isXmlCharacter(uint code)
{
    if (code < 0x20)
        return code == 0x9 || code == 0xA || code == 0xD;
    return !QChar::isSurrogate(code) && !QChar::isNonCharacter(code) && code <= 0x10FFFF;
}

// One such character read from a lenient document would otherwise make
// every later save unreadable.
QString xmlSafeText(const QString& text)
{
    QString safe;
    for (int i = 0; i < text.size(); ++i) {
        uint code = text.at(i).unicode();
        int width = 1;
        // A proper pair is judged as one code point. A lone surrogate stays as it is, fails
        // isXmlCharacter and is replaced.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (!isXmlCharacter(code)) {
            // A null safe means nothing has been replaced yet. The first bad character copies the
            // good text before it; text without one is returned unchanged, with no copy built.
            if (safe.isNull())
                safe = text.left(i);
            safe.append(QChar(QChar::ReplacementCharacter));
        } else if (!safe.isNull()) {
            safe.append(text.mid(i, width));
        }
        i += width - 1;
    }
    return safe.isNull() ? text : safe;
}

bool parseVersionNumber(const QString& text, ZuVersionInfo& version)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    int numbers[kVersionParts] = {0, 0, 0};
    for (int i = 0; i < kVersionParts && i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    version.major = numbers[0];
    version.minor = numbers[1];
    version.micro = numbers[2];
    return true;
}

bool parseVersionText(const QByteArray& text, ZuVersionInfo& version)
{
    const int end = text.indexOf('\n');
    // Only the first line counts; trimming also removes the carriage return of a CRLF line end.
    const QString line = QString::fromLatin1(end < 0 ? text : text.left(end)).trimmed();
    return !line.isEmpty() && parseVersionNumber(line, version);
}

// On failure the result is a default ZuVersionInfo and *ok is not touched, so callers must set it
// to false beforehand.
ZuVersionInfo fileVersionInfo(const QString& path, bool* ok)
{
    ZuVersionInfo version;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return version;

    // "libx.so.1.2.3": the digits after ".so." of the name.
    static const QRegularExpression sharedLibraryName(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    ZuVersionInfo found;
    const auto fromName = [&](const QString& fileName) {
        const QRegularExpressionMatch match = sharedLibraryName.match(fileName);
        return match.hasMatch() && parseVersionNumber(match.captured(1), found);
    };
    // The name as given is tried first, then that of the file it links to, so a link "libx.so" to
    // "libx.so.1.2.3" gives 1.2.3. A number too large for int fails to parse and leads on to the
    // version file.
    bool known = fromName(info.fileName()) || fromName(QFileInfo(info.canonicalFilePath()).fileName());
    if (!known) {
        QFile file(path + kVersionFileSuffix);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kVersionFileLimit)
            known = parseVersionText(file.read(kVersionFileLimit), found);
    }
    if (!known)
        return version;
    if (ok)
        *ok = true;
    return found;
}

quint64 newUniqueId64()
{
    // In a random UUID the top four bits of data3 hold the version, 4, so the id is never 0 and
    // has 60 random bits.
    return uniqueId64FromUuid(QUuid::createUuid());
}

quint64 uniqueId64FromUuid(const QUuid& uuid)
{
    // data1 fills the upper 32 bits, data2 the next 16 and data3 the lowest 16: 1, 2, 3 give
    // 0x0000000100020003. The casts come before the shifts, which would otherwise run in a 32-bit
    // type. The UUID's last eight bytes are not used, so UUIDs differing only there share an id.
    return (static_cast<quint64>(uuid.data1) << 32) | (static_cast<quint64>(uuid.data2) << 16)
         | static_cast<quint64>(uuid.data3);
}
