// A reference audio file replaced by a copy: the bytes go through a
// temporary file beside the target, yet the progress the user sees names
// the target.
#include "support/testenv.h"
#include "cova/shell/covaaudioreference.h"
#include "framework/zuapplication.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

// Records the progress reports instead of posting them.
class CopyReports : public ZuApplication
{
public:
    bool progress(double fraction, const QString& text) override
    {
        reports.emplace_back(fraction, text);
        return false;
    }
    std::vector<std::pair<double, QString>> reports;
};

using orvanta::test::readFile;
using orvanta::test::writeFile;

} // namespace

TEST(AudioReferenceCopy, ProgressNamesTheTargetNotTheTemporaryCopy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("take.wav"));
    const QString target = folder.filePath(QStringLiteral("demo.wav"));
    // Two blocks of the copy, so the progress is reported along the way too.
    const QByteArray bytes(100000, 'a');
    ASSERT_TRUE(writeFile(source, bytes));
    ASSERT_TRUE(writeFile(target, QByteArray("older")));

    CopyReports application;
    ASSERT_TRUE(CovaAudioReference::replaceWithCopy(source, target));
    EXPECT_EQ(readFile(target), bytes);
    ASSERT_GE(application.reports.size(), size_t(2));
    for (size_t i = 0; i + 1 < application.reports.size(); ++i)
        EXPECT_EQ(application.reports[i].second, QStringLiteral("Copying to demo.wav"));
    EXPECT_EQ(application.reports.back().second, QStringLiteral("Copying to demo.wav ready."));
    // The temporary copy became the target.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{QStringLiteral("demo.wav"),
                                                                      QStringLiteral("take.wav")}));
}
