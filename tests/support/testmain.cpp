// Test main: an isolated HOME, an offscreen QApplication and the box
// responder, then GoogleTest.
#include "controls/fontsubstitutions.h"
#include "support/testboxes.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The tests of a folder share one program, and ctest runs each source
// file's tests on their own: "--orvanta_source=<file name>".
constexpr char kSourceOption[] = "--orvanta_source=";

QString takeSourceOption(int& argc, char** argv)
{
    QString source;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], kSourceOption, sizeof kSourceOption - 1) == 0)
            source = QString::fromLocal8Bit(argv[i] + sizeof kSourceOption - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return source;
}

// GoogleTest's wildcards: '*' any run of characters, '/' too (Qt's file
// wildcards stop at it, and parameterised tests' names hold it), '?' one.
QRegularExpression filterPattern(const QString& pattern)
{
    QString re = QRegularExpression::escape(pattern);
    re.replace(QLatin1String("\\*"), QLatin1String(".*"));
    re.replace(QLatin1String("\\?"), QLatin1String("."));
    return QRegularExpression(QRegularExpression::anchoredPattern(re));
}

bool matchesAny(const QString& name, const QString& patterns)
{
    for (const QString& pattern : patterns.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (filterPattern(pattern).match(name).hasMatch())
            return true;
    }
    return false;
}

// GoogleTest's filter: positive patterns, then '-' and negative ones.
bool matchesFilter(const QString& name, const QString& filter)
{
    const int dash = filter.indexOf(QLatin1Char('-'));
    const QString positive = dash < 0 ? filter : filter.left(dash);
    const QString negative = dash < 0 ? QString() : filter.mid(dash + 1);
    return (positive.isEmpty() || matchesAny(name, positive)) && !matchesAny(name, negative);
}

// Narrows the filter to the tests of one source file (all of them without
// one). A test name used in two files is an error: peers and ctest select
// tests by name. False, with the reason printed, when nothing can run.
bool selectSource(const QString& source)
{
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    QHash<QString, QString> fileOf;
    QStringList selected;
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const ::testing::TestSuite* suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const ::testing::TestInfo* info = suite->GetTestInfo(t);
            const QString name = QStringLiteral("%1.%2").arg(QLatin1String(suite->name()),
                                                             QLatin1String(info->name()));
            const QString file = QFileInfo(QString::fromLocal8Bit(info->file())).fileName();
            const auto known = fileOf.constFind(name);
            if (known != fileOf.constEnd() && *known != file) {
                std::fprintf(stderr, "test %s is defined in %s and in %s\n", qPrintable(name),
                             qPrintable(*known), qPrintable(file));
                return false;
            }
            fileOf.insert(name, file);
            if (file == source)
                selected << name;
        }
    }
    if (source.isEmpty())
        return true;
    const QString filter = QString::fromStdString(GTEST_FLAG_GET(filter));
    QStringList kept;
    for (const QString& name : selected) {
        if (matchesFilter(name, filter))
            kept << name;
    }
    if (selected.isEmpty()) {
        std::fprintf(stderr, "no tests come from %s\n", qPrintable(source));
        return false;
    }
    // Nothing left matches the filter: run nothing, as GoogleTest would.
    GTEST_FLAG_SET(filter, kept.isEmpty() ? std::string("-*") : kept.join(QLatin1Char(':')).toStdString());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    orvanta::test::isolateEnvironment();
    const QString source = takeSourceOption(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!selectSource(source))
        return 1;
    std::unique_ptr<QApplication> app;
    if (!(orvantaTestWithoutApplication && orvantaTestWithoutApplication()))
        app = std::make_unique<QApplication>(argc, argv);
    // The settings store is named after the application, as in the program.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanta"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    orvanta::test::installBoxResponder();
    installFontSubstitutions();
    return RUN_ALL_TESTS();
}
