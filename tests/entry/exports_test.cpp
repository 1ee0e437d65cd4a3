// The module exports its three entry points and nothing else of its own,
// and carries the version of its build.
#include "framework/zuutilities.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QSet>

TEST(Exports, SharedLibraryExportsExactlyTheThreeEntryPoints)
{
    const QString library = orvanta::test::buildDir() + "/bin/liborvanta.so";
    QProcess nm;
    // -D reads the dynamic symbol table and --defined-only drops the names the library imports, so
    // the output lists what a loader can find in it.
    nm.start("nm", {"-D", "--defined-only", library});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();

    // Linker-made markers are not ours.
    const QSet<QString> linkerSymbols = {"_init", "_fini", "_edata", "_end", "__bss_start"};
    QSet<QString> ours;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // nm prints a defined symbol as address, type and name. The empty piece after the last
        // newline gives a single empty field and is skipped here.
        if (fields.size() < 3)
            continue;
        const QString name = QString::fromLatin1(fields.last());
        if (!linkerSymbols.contains(name))
            ours.insert(name);
    }
    // Comparing whole sets fails on a missing name as well as on an extra one; the message lists
    // what was found.
    EXPECT_EQ(ours, (QSet<QString>{"CreatePlugInterface", "CreateAppInterface", "RunZuApp"}))
        << QStringList(ours.values()).join(", ").toStdString();
}

TEST(Exports, TheModuleCarriesTheVersionOfItsBuild)
{
    bool ok = false;
    const ZuVersionInfo version = fileVersionInfo(orvanta::test::buildDir() + "/bin/liborvanta.so", &ok);
    EXPECT_TRUE(ok);
    ZuVersionInfo built;
    // Stops the test when the build's own version text does not parse, since the comparisons below
    // would then mean nothing.
    ASSERT_TRUE(parseVersionNumber(QStringLiteral(ORVANTA_VERSION), built));
    EXPECT_EQ(version.major, built.major);
    EXPECT_EQ(version.minor, built.minor);
    EXPECT_EQ(version.micro, built.micro);
}
