// The read-only registry: merge order, key lookup, enumeration, bad lines.
#include "platform/zuregistry.h"
#include "platform/zuregistrykey.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const char kLumoBase[] = "[HKEY_LOCAL_MACHINE\\software\\lumo\\Software Driver]\n"
                         "clsid={11111111-2222-3333-4444-555555555555}\n"
                         "description=Software\n"
                         "[HKEY_LOCAL_MACHINE\\software\\lumo\\ALSA]\n"
                         "clsid=base-alsa\n"
                         "\n"
                         "[HKEY_CLASSES_ROOT\\clsid\\{11111111-2222-3333-4444-555555555555}\\InprocServer32]\n"
                         "@=/usr/lib/soft.so\n";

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
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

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
    for (int i = 0; key.subKeyAt(i, &name); ++i)
        names << name;
    return names;
}

// What a lookup answers: the value, or "<absent>" / "<closed>".
QString lookup(const ZuRegistryKey& root, const QString& path, const QString& name)
{
    const ZuRegistryKey key = root.open(path);
    if (!key.isOpen())
        return QStringLiteral("<closed>");
    QString data;
    return key.queryValue(name, &data) ? data : QStringLiteral("<absent>");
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
    EXPECT_EQ(subKeysOf(machine), QStringList({"software"}));
    EXPECT_FALSE(machine.open("software\\lumo").subKeyAt(-1, nullptr));
}

TEST(Registry, BadLinesAreSkippedAndReported)
{
    QTemporaryDir dir;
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
    EXPECT_EQ(lookup(machine, "ok", "d"), "4");
    EXPECT_EQ(subKeysOf(machine), QStringList({"ok"}));
    EXPECT_FALSE(ZuRegistryKey::root(registry, "HKEY_NOWHERE").isOpen());
    EXPECT_EQ(registry->problems().size(), 7) << registry->problems().join('\n').toStdString();
    for (const QString& problem : registry->problems())
        EXPECT_TRUE(problem.startsWith(dir.filePath("layer0.ini") + ":")) << problem.toStdString();
}

TEST(Registry, MissingFilesAndClosedKeysAnswerNothing)
{
    const auto registry = std::make_shared<const ZuRegistry>(QStringList {"/nonexistent/registry.ini"});
    EXPECT_TRUE(registry->problems().isEmpty());

    struct Case
    {
        const char* what;
        ZuRegistryKey key;
    };
    const Case cases[] = {
        {"default key", ZuRegistryKey()},
        {"null registry", ZuRegistryKey::root(nullptr, "HKEY_LOCAL_MACHINE")},
        {"unknown root", ZuRegistryKey::root(registry, "HKEY_SOMEWHERE")},
        {"path as root", ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE\\software")},
        {"absent sub-key", ZuRegistryKey::root(registry, "HKEY_LOCAL_MACHINE").open("software")},
    };
    for (const Case& c : cases) {
        QString data = "untouched";
        EXPECT_FALSE(c.key.isOpen()) << c.what;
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
    const QString userFile =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Tarvik/registry.ini";
    EXPECT_EQ(ZuRegistry::defaultFiles(),
              QStringList({":/registry/registry.ini", "/etc/xdg/Tarvik/registry.ini", userFile}));

    const char* programFiles = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const ZuRegistryKey before = ZuRegistryKey::localMachine();
    EXPECT_EQ(lookup(before, programFiles, "ProgramFilesDir"), QStringLiteral(ORVANTA_INSTALL_PREFIX));

    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).path()));
    QFile f(userFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[HKEY_LOCAL_MACHINE\\software\\microsoft\\windows\\currentversion]\nProgramFilesDir=/opt/user\n");
    f.close();
    ZuRegistry::reloadSystem();

    EXPECT_EQ(lookup(ZuRegistryKey::localMachine(), programFiles, "ProgramFilesDir"), "/opt/user");
    // A key taken before the reload keeps what it read.
    EXPECT_EQ(lookup(before, programFiles, "ProgramFilesDir"), QStringLiteral(ORVANTA_INSTALL_PREFIX));
    QFile::remove(userFile);
    ZuRegistry::reloadSystem();
}
