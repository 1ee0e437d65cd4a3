// The read-only registry: merge order, key lookup, enumeration, bad lines.
#include "platform/zuregistry.h"
#include "platform/zuregistrykey.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The earlier layer. It fills two roots, and its @ line sets the unnamed value of a key, which a
// look-up reaches with an empty name.
const char kLumoBase[] = "[HKEY_LOCAL_MACHINE\\software\\lumo\\Software Driver]\n"
                         "clsid={11111111-2222-3333-4444-555555555555}\n"
                         "description=Software\n"
                         "[HKEY_LOCAL_MACHINE\\software\\lumo\\ALSA]\n"
                         "clsid=base-alsa\n"
                         "\n"
                         "[HKEY_CLASSES_ROOT\\clsid\\{11111111-2222-3333-4444-555555555555}\\InprocServer32]\n"
                         "@=/usr/lib/soft.so\n";

// The later layer, which spells a key and a value name in another case than the first and puts
// spaces and quotes around the value. It has to land in the existing ALSA key rather than make a
// second one.
const char kLumoOverride[] = "; user file\n"
                             "[hkey_local_machine\\SOFTWARE\\LUMO\\alsa]\n"
                             "CLSID = \"user-alsa\"\n"
                             "description=Real sound\n"
                             "[HKEY_LOCAL_MACHINE\\software\\lumo\\Manual]\n"
                             "clsid=manual\n";

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one. The file is closed when f goes out of scope, before the caller
    // uses the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// The place in the list decides precedence: layer1.ini overrides layer0.ini. Tests that check
// problem texts count on these names.
std::shared_ptr<const ZuRegistry> registryOf(const QTemporaryDir& dir, const QList<QByteArray>& files)
{
    QStringList paths;
    for (int i = 0; i < files.size(); ++i)
        paths << writeFile(dir, QStringLiteral("layer%1.ini").arg(i), files.at(i));
    return std::make_shared<const ZuRegistry>(paths);
}

QStringList subKeysOf(const ZuRegistryKey& key)
{
    QStringList names;
    QString name;
    // Sub-keys are numbered from 0 without gaps, so the first index that is refused ends the list.
    for (int i = 0; key.subKeyAt(i, &name); ++i)
        names << name;
    return names;
}

// What a lookup answers: the value, or "<absent>" / "<closed>".
QString lookup(const ZuRegistryKey& root, const QString& path, const QString& name)
{
    // Opening and asking are kept apart so that a missing key and a missing value give different
    // answers.
    const ZuRegistryKey key = root.open(path);
    if (!key.isOpen())
        return QStringLiteral("<closed>");
    QString data;
    return key.queryValue(name, &data) ? data : QStringLiteral("<absent>");
}

// The root counts as the first level: depth 1 is the root alone, and depth 3 is
// HKEY_LOCAL_MACHINE\k\k.
QByteArray deepPath(int depth)
{
    QByteArray path = "HKEY_LOCAL_MACHINE";
    for (int i = 1; i < depth; ++i)
        path += "\\k";
    return path;
}

QByteArray manyValues(int count)
{
    QByteArray text = "[HKEY_LOCAL_MACHINE\\many]\n";
    for (int i = 0; i < count; ++i)
        text += "v" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    return text;
}

} // namespace

TEST(Registry, LaterFilesOverrideEarlierOnesAndOrderIsKept)
{
    QTemporaryDir dir;
    const auto registry = registryOf(dir, {kLumoBase, kLumoOverride});
    EXPECT_TRUE(registry->problems().isEmpty()) << registry->problems().join('\n').toStdString();
    const ZuRegistryKey machine = ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE");
    const ZuRegistryKey classes = ZuRegistryKey::root(registry, "HKEY_CLASSES_ROOT");

    struct Case
    {
        const ZuRegistryKey* root;
        const char* path;
        const char* name;
        const char* expected;
    };
    // Each row is looked up through one root only, as a key under one root must not show up under
    // another. Key and value names match in any case, and surplus backslashes at the start, middle
    // or end of a path are ignored.
    const Case cases[] = {
        {&machine, "software\\lumo\\Software Driver", "clsid", "{11111111-2222-3333-4444-555555555555}"},
        {&machine, "software\\lumo\\ALSA", "clsid", "user-alsa"},        // replaced, quotes dropped
        {&machine, "Software\\Lumo\\alsa", "description", "Real sound"}, // added by the later file
        {&machine, "software\\lumo\\Manual", "clsid", "manual"},
        {&machine, "\\software\\\\lumo\\", "missing", "<absent>"},       // stray separators
        {&machine, "software\\lumo\\Software Driver", "Description", "Software"},
        {&machine, "software\\nothing", "clsid", "<closed>"},
        {&classes, "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "", "/usr/lib/soft.so"},
        {&classes, "software\\lumo", "clsid", "<closed>"}, // other root
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookup(*c.root, c.path, c.name), QString::fromUtf8(c.expected)) << c.path << " " << c.name;

    // Sub-keys in the order they first appear, spelled as first seen.
    EXPECT_EQ(subKeysOf(machine.open("software\\lumo")), QStringList({"Software Driver", "ALSA", "Manual"}));
    // No section names this key by itself: it exists because longer paths run through it. It
    // appears once and as first written, although the later file spells it SOFTWARE.
    EXPECT_EQ(subKeysOf(machine), QStringList({"software"}));
    EXPECT_FALSE(machine.open("software\\lumo").subKeyAt(-1, nullptr));
}

TEST(Registry, BadLinesAreSkippedAndReported)
{
    QTemporaryDir dir;
    // The last line holds a zero byte, so its length is given. Built from the pointer alone, the
    // array would end at that byte and the garbage would never reach the reader.
    const QByteArray bad = "orphan=1\n"
                           "[HKEY_LOCAL_MACHINE\\ok]\n"
                           "a=1\n"
                           "no equals sign\n"
                           "=no name\n"
                           "[HKEY_LOCAL_MACHINE\\unclosed\n"
                           "b=2\n"
                           "[HKEY_NOWHERE\\x]\n"
                           "c=3\n"
                           "[]\n"
                           "[HKEY_LOCAL_MACHINE\\ok]\r\n"
                           "d = 4 \r\n"
                           + QByteArray("\0\xff\xfe[\x01", 5) + "\n";
    const auto registry = registryOf(dir, {bad});
    const ZuRegistryKey machine = ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE");

    EXPECT_EQ(lookup(machine, "ok", "a"), "1");
    // The section comes a second time with a Windows line ending and adds to the key it opened
    // before. The blanks around the name and value and the carriage return are cut off.
    EXPECT_EQ(lookup(machine, "ok", "d"), "4");
    // Neither the unclosed header nor the unknown root may leave a key behind.
    EXPECT_EQ(subKeysOf(machine), QStringList({"ok"}));
    EXPECT_FALSE(ZuRegistryKey::root(registry, "HKEY_NOWHERE").isOpen());
    // Seven from thirteen lines: the value before any section, the two malformed values, the three
    // bad headers and the garbage. The values b and c under bad headers are dropped without a
    // report of their own, or there would be nine.
    EXPECT_EQ(registry->problems().size(), 7) << registry->problems().join('\n').toStdString();
    for (const QString& problem : registry->problems())
        EXPECT_TRUE(problem.startsWith(dir.filePath("layer0.ini") + ":")) << problem.toStdString();
}

TEST(Registry, MissingFilesAndClosedKeysAnswerNothing)
{
    const auto registry = std::make_shared<const ZuRegistry>(QStringList {"/nonexistent/registry.ini"});
    // A missing file is normal, as not every layer has to exist, so it is not reported as a
    // problem.
    EXPECT_TRUE(registry->problems().isEmpty());

    struct Case
    {
        const char* what;
        ZuRegistryKey key;
    };
    // Five ways to a key that is not open. A root has to be named alone: a path that merely begins
    // with one does not open it.
    const Case cases[] = {
        {"default key", ZuRegistryKey()},
        {"null registry", ZuRegistryKey::root(nullptr, "HKEY_LOCAL_MACHINE")},
        {"unknown root", ZuRegistryKey::root(registry, "HKEY_SOMEWHERE")},
        {"path as root", ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE\\software")},
        {"absent sub-key", ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE").open("software")},
    };
    for (const Case& c : cases) {
        // Shows that a refused call leaves the caller's string as it was.
        QString data = "untouched";
        EXPECT_FALSE(c.key.isOpen()) << c.what;
        // Opening below a closed key gives another closed key, so a chain of calls needs just one
        // check at its end.
        EXPECT_FALSE(c.key.open("x").isOpen()) << c.what;
        EXPECT_FALSE(c.key.subKeyAt(0, &data)) << c.what;
        EXPECT_FALSE(c.key.queryValue("", &data)) << c.what;
        EXPECT_EQ(data, "untouched") << c.what;
    }
    // Roots exist even in an empty registry.
    EXPECT_TRUE(ZuRegistryKey::root(registry, "hkey_classes_root").isOpen());
}

TEST(Registry, ProcessRegistryMergesBuiltInSystemAndUserFiles)
{
    // Listed from weakest to strongest, since later files override earlier ones: the built-in
    // resource, the system's file, then the user's.
    EXPECT_EQ(ZuRegistry::defaultFiles(), QStringList({":/registry/registry.ini", "/etc/xdg/Tarvik/registry.ini",
                                                       orvanta::test::userRegistryFile()}));

    const char* programFiles = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    // Taken before the user's text changes and used again at the end, where it must still give the
    // old answer.
    const ZuRegistryKey before = ZuRegistryKey::localMachine();
    EXPECT_EQ(lookup(before, programFiles, "ProgramFilesDir"), QStringLiteral(ORVANTA_INSTALL_PREFIX));

    // Has to stay alive to the end of the test, as the user's text is in force only while this
    // object exists.
    const orvanta::test::UserRegistryText user(
        "[HKEY_LOCAL_MACHINE\\software\\microsoft\\windows\\currentversion]\nProgramFilesDir=/opt/user\n");

    // The root is fetched anew here; only a fresh one sees the reloaded registry.
    EXPECT_EQ(lookup(ZuRegistryKey::localMachine(), programFiles, "ProgramFilesDir"), "/opt/user");
    // A key taken before the reload keeps what it read.
    EXPECT_EQ(lookup(before, programFiles, "ProgramFilesDir"), QStringLiteral(ORVANTA_INSTALL_PREFIX));
}

TEST(Registry, OnlyRegularFilesWithinTheSizeLimitAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.ini");
    // A link to a device that never runs out of bytes. The reader has to judge the target and not
    // the link, or it would go on reading.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString folder = dir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Sparse: a size past the limit without writing it; the NULs that pad
    // the file at the limit make part of a comment line.
    const QString huge = writeFile(dir, "huge.ini", "[HKEY_LOCAL_MACHINE\\huge]\na=1\n");
    ASSERT_TRUE(QFile::resize(huge, ZuRegistry::kMaxFileBytes + 1));
    const QString atLimit = writeFile(dir, "limit.ini", "[HKEY_LOCAL_MACHINE\\limit]\na=1\n;");
    // Exactly the limit still counts as within it, while one byte more, as in the file above, does
    // not.
    ASSERT_TRUE(QFile::resize(atLimit, ZuRegistry::kMaxFileBytes));

    struct Case
    {
        QString file;
        const char* problem; // null: read
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {zero, "not a regular file"},
        {folder, "not a regular file"},
        {huge, "larger than 4194304 bytes"},
        {atLimit, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A FIFO without a writer would block a reader that waits for one.
        const ZuRegistry registry({c.file});
        if (!c.problem) {
            EXPECT_TRUE(registry.problems().isEmpty()) << registry.problems().join('\n').toStdString();
            EXPECT_TRUE(registry.hasKey("HKEY_LOCAL_MACHINE\\limit"));
            continue;
        }
        ASSERT_EQ(registry.problems().size(), 1);
        // The text has no line number after the file name, because the file is turned down as a
        // whole before any line is read.
        EXPECT_EQ(registry.problems().first(), c.file + ": " + c.problem);
        // The oversized file begins with a good section, so this also shows that no part of a
        // refused file is taken over.
        EXPECT_FALSE(registry.subKeyAt("HKEY_LOCAL_MACHINE", 0, nullptr));
    }
}

TEST(Registry, DepthAndValueCountAreCapped)
{
    QTemporaryDir dir;
    const int depth = ZuRegistry::kMaxKeyDepth;
    const QByteArray text = "[" + deepPath(depth) + "]\nleaf=deepest\n"
                            "[" + deepPath(depth + 1) + "]\ntoo=deep\n"
                            "[" + deepPath(50000) + "]\nfar=too deep\n"
                            + manyValues(ZuRegistry::kMaxValuesPerKey + 100)
                            + "v0=replaced\n"
                            "[HKEY_LOCAL_MACHINE\\many]\nv1=replaced in full key\nmore=skipped\n";
    const auto registry = registryOf(dir, {text});
    const QStringList problems = registry->problems();
    // Two paths that are too deep and two reports of a full key. The hundred surplus values of the
    // first section share a single report.
    ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.at(0).endsWith(":3: key path deeper than 512 keys")) << problems.at(0).toStdString();
    EXPECT_TRUE(problems.at(1).endsWith(":5: key path deeper than 512 keys"));
    EXPECT_TRUE(problems.at(2).endsWith(QStringLiteral(":%1: more than 4096 values in the key; the rest are skipped")
                                            .arg(8 + ZuRegistry::kMaxValuesPerKey)))
        << problems.at(2).toStdString();
    EXPECT_TRUE(problems.at(3).contains("more than 4096 values")) << "reported again for the new section";

    const ZuRegistryKey machine = ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE");
    // Drops the root's name from the path, since look-ups start below the root.
    const QString deepest = QString::fromLatin1(deepPath(depth)).section('\\', 1);
    EXPECT_EQ(lookup(machine, deepest, "leaf"), "deepest");
    EXPECT_EQ(lookup(machine, deepest + "\\k", "too"), "<closed>");
    QString name;
    // A path that is too deep is refused as a whole, so no child was added under the deepest
    // allowed key.
    EXPECT_FALSE(machine.open(deepest).subKeyAt(0, &name));

    const ZuRegistryKey many = machine.open("many");
    // A full key refuses new names but still takes new values for those it has, even from a later
    // section. Otherwise an override could be lost because of unrelated entries.
    EXPECT_EQ(lookup(machine, "many", "v0"), "replaced");
    EXPECT_EQ(lookup(machine, "many", "v1"), "replaced in full key");
    EXPECT_EQ(lookup(machine, "many", QStringLiteral("v%1").arg(ZuRegistry::kMaxValuesPerKey - 1)),
              QString::number(ZuRegistry::kMaxValuesPerKey - 1));
    EXPECT_EQ(lookup(machine, "many", QStringLiteral("v%1").arg(ZuRegistry::kMaxValuesPerKey)), "<absent>");
    EXPECT_EQ(lookup(machine, "many", "more"), "<absent>");
}

TEST(Registry, LargeInputsStayLinear)
{
    // Many values spread over keys and very many sibling keys: every insert
    // is a hash look-up, so this takes moments rather than minutes.
    QTemporaryDir dir;
    QByteArray text;
    constexpr int kKeys = 50;
    // Below the limit of 4096 values per key, so all 100000 values are kept and no problem is
    // reported.
    constexpr int kValuesPerKey = 2000;
    for (int k = 0; k < kKeys; ++k) {
        text += "[HKEY_CURRENT_USER\\spread\\key" + QByteArray::number(k) + "]\n";
        for (int v = 0; v < kValuesPerKey; ++v)
            text += "name" + QByteArray::number(v) + "=" + QByteArray::number(k) + "\n";
    }
    constexpr int kSiblings = 50000;
    for (int k = 0; k < kSiblings; ++k)
        text += "[HKEY_CURRENT_USER\\siblings\\s" + QByteArray::number(k) + "]\n";
    const auto registry = registryOf(dir, {text});
    EXPECT_TRUE(registry->problems().isEmpty());
    const ZuRegistryKey user = ZuRegistryKey::root(registry, "HKEY_CURRENT_USER");
    // The last value of the last key, asked for in another case. Each value holds its key's
    // number, so the answer 49 also proves that the right key was found.
    EXPECT_EQ(lookup(user, "spread\\KEY49", "NAME1999"), "49");
    QString name;
    // The last index must work without a cap on siblings, and its name shows that 50000 keys kept
    // their order.
    EXPECT_TRUE(user.open("siblings").subKeyAt(kSiblings - 1, &name));
    EXPECT_EQ(name, QStringLiteral("s%1").arg(kSiblings - 1));
}

TEST(Registry, ProblemsAreCappedAndTheProcessRegistryLogsThem)
{
    QTemporaryDir dir;
    QByteArray bad = "[HKEY_LOCAL_MACHINE\\bad]\n";
    // Three times as many bad lines as are listed. The list stops at the limit and gets one
    // closing note, hence the size of kMaxProblems + 1.
    for (int i = 0; i < 3 * ZuRegistry::kMaxProblems; ++i)
        bad += "no equals sign\n";
    const auto registry = registryOf(dir, {bad});
    ASSERT_EQ(registry->problems().size(), ZuRegistry::kMaxProblems + 1);
    EXPECT_EQ(registry->problems().last(), "further problems are not listed");

    // Static because the message handler is a plain function pointer, so its lambda cannot capture
    // a local list. It outlives the test, so it is emptied first in case the test is run again in
    // the same process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    {
        // Installing the text reloads the process registry, and the warning has to come during
        // this construction, as the handler is put back on the next line.
        const orvanta::test::UserRegistryText user("orphan=1\n");
        // Put back before the scope ends, so messages from restoring the former text do not reach
        // the list.
        qInstallMessageHandler(previous);
    }
    EXPECT_EQ(warnings, QStringList{"Registry: " + orvanta::test::userRegistryFile() + ":1: value outside a key"});
}
