// ctest runs a file's tests by naming the file to the folder's shared test
// program: the file's parameterised tests, whose names hold a '/', are
// among them.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kListMs = 60000;

class ParameterisedSelection : public ::testing::TestWithParam<int>
{
};

TEST_P(ParameterisedSelection, RunsWithItsFile)
{
    EXPECT_GT(GetParam(), 0);
}

INSTANTIATE_TEST_SUITE_P(Picked, ParameterisedSelection, ::testing::Values(1, 2));

TEST(TestMainSelection, AFilesParameterisedTestsAreSelectedWithIt)
{
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--orvanta_source=%1").arg(QFileInfo(QStringLiteral(__FILE__)).fileName()),
                   QStringLiteral("--gtest_list_tests")});
    ASSERT_TRUE(program.waitForFinished(kListMs));
    const QString listed = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(listed.contains(QStringLiteral("TestMainSelection.\n"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Picked/ParameterisedSelection.\n  RunsWithItsFile/0")))
        << listed.toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("  RunsWithItsFile/1"))) << listed.toStdString();
}

} // namespace
