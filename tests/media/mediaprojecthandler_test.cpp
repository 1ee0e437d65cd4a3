// Project controller, documents and settings: signal order of load and save,
// the recent list, the question before a load, failed loads and saves (a
// full disk among them), and the settings' defaults.
#include "support/testboxes.h"
#include "support/testenv.h"
#include "support/testfilesizelimit.h"
#include "support/testwriteguard.h"

#include "audio/files/zumediapool.h"
#include "audio/zutransport.h"
#include "framework/qguivalue.h"
#include "framework/zusettingsstore.h"
#include "framework/zuutilities.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace orvanta::test;

namespace {

// Qt's write buffer: a file that fits it meets a full disk only at the flush.
constexpr qint64 kWriteBufferBytes = 16 * 1024;
constexpr quint32 kRandomSeed = 107;

// One emitted signal: its name and the project it carried.
struct Emission
{
    QString name;
    ZuMediaProject* project;
    bool operator==(const Emission& other) const { return name == other.name && project == other.project; }
};

class MediaProjectHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ZuSettingsStore::open()->clear();
        m_handler = new ZuMediaProjectHandler(nullptr, nullptr);
        record(&ZuMediaProjectHandler::projectAboutToBeDeleted, "aboutToBeDeleted");
        record(&ZuMediaProjectHandler::projectChanged, "changed");
        record(&ZuMediaProjectHandler::projectAboutToBeSaved, "aboutToBeSaved");
        record(&ZuMediaProjectHandler::projectSaved, "saved");
        record(&ZuMediaProjectHandler::projectLoaded, "loaded");
    }
    void TearDown() override { delete m_handler; }

    template <typename Signal>
    void record(Signal signal, const char* name)
    {
        QObject::connect(m_handler, signal, m_handler, [this, name](ZuMediaProject* project) {
            m_emitted.append({QString::fromLatin1(name), project});
        });
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes an enciphered project file with the given name and returns its path.
    QString writeProjectFile(const QString& name)
    {
        auto* project = new ZuMediaProject;
        project->setName(name);
        const QString file = path(name + ".mediaprj");
        project->setFilePath(file);
        EXPECT_TRUE(project->save("xml", m_handler));
        project->removeChildren();
        project->release();
        return file;
    }
    // A new project of the name with its file at the path, made current.
    ZuMediaProject* openNamed(const QString& name, const QString& file)
    {
        auto* project = new ZuMediaProject;
        project->setName(name);
        project->setFilePath(file);
        m_handler->setProject(project);
        return project;
    }
    // A new project that was never saved, made current.
    ZuMediaProject* openUnsaved(bool modified)
    {
        auto* project = new ZuMediaProject;
        project->setName("draft");
        project->setModified(modified);
        m_handler->setProject(project);
        m_emitted.clear();
        return project;
    }

    QTemporaryDir m_dir;
    ZuMediaProjectHandler* m_handler = nullptr;
    QList<Emission> m_emitted;
};

TEST_F(MediaProjectHandlerTest, InstanceIsTheLiveController)
{
    EXPECT_EQ(ZuMediaProjectHandler::instance(), m_handler);
    EXPECT_EQ(m_handler->documentType(), "xml");
    EXPECT_NE(ZuMediaPool::instance(), nullptr);
}

TEST_F(MediaProjectHandlerTest, LoadOverAnOpenProjectSignalsInOrder)
{
    ZuMediaProject* old = openUnsaved(false);
    ZuMediaProject* loaded = m_handler->loadProject(writeProjectFile("song"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(m_handler->currentProject(), loaded);
    const QList<Emission> expected = {
        {"aboutToBeDeleted", old}, {"changed", nullptr}, {"loaded", loaded}, {"changed", loaded}};
    EXPECT_EQ(m_emitted, expected);
    EXPECT_EQ(m_handler->projectPath(), QFileInfo(path("song.mediaprj")).absolutePath());
}

TEST_F(MediaProjectHandlerTest, SaveSignalsOnlyWhenWritten)
{
    const QString file = path("new/first.mediaprj");
    auto* project = new ZuMediaProject;
    project->setFilePath(file);
    m_handler->setProject(project);
    m_emitted.clear();

    // A file that does not exist yet is written without a question.
    EXPECT_TRUE(m_handler->saveProject());
    const QList<Emission> expected = {{"aboutToBeSaved", project}, {"saved", project}};
    EXPECT_EQ(m_emitted, expected);
    EXPECT_TRUE(QFileInfo::exists(file));

    // Unmodified: nothing written, no signals.
    m_emitted.clear();
    EXPECT_TRUE(m_handler->saveProject());
    EXPECT_TRUE(m_emitted.isEmpty());
}

TEST_F(MediaProjectHandlerTest, FailedSaveKeepsTheOldFileAndEmitsNoSaved)
{
    QDir().mkpath(path("locked"));
    const QString file = path("locked/song.mediaprj");
    ZuMediaProject* project = openNamed("song", file);
    ASSERT_TRUE(m_handler->saveProject());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray before = read.readAll();
    read.close();

    project->addUndoPoint("Edit");
    ASSERT_TRUE(project->isModified());
    WriteGuard guard(path("locked"), file);
    if (!guard.active())
        GTEST_SKIP() << "no way to keep the file from being written here";
    m_emitted.clear();
    answerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(m_handler->saveProject(true));
    const QList<Emission> expected = {{"aboutToBeSaved", project}};
    EXPECT_EQ(m_emitted, expected);
    EXPECT_EQ(shownBoxes().last().title, "Error saving project.");
    // The system's reason on a line of its own.
    const QStringList lines = shownBoxes().last().text.split('\n');
    ASSERT_EQ(lines.size(), 2) << shownBoxes().last().text.toStdString();
    EXPECT_EQ(lines.first(), "Project could not be saved.");
    EXPECT_FALSE(lines.last().isEmpty());
    EXPECT_EQ(lines.last(), m_handler->saveError());
    EXPECT_TRUE(project->isModified());
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), before);
}

// A file size limit stands in for a full disk. A project file that fits
// Qt's 16 KiB write buffer met the full disk only at the flush: the save
// still fails, keeps the old file and the modified flag, and says why.
TEST_F(MediaProjectHandlerTest, ASaveTheDiskRefusesKeepsTheOldFileAndSaysWhy)
{
    const struct
    {
        const char* name;
        // Random letters in a track name: they do not compress away.
        int nameBytes;
        rlim_t room;
        bool aboveBuffer;
    } cases[] = {
        {"below the write buffer", 4000, 1024, false},
        {"above the write buffer", 80000, 24 * 1024, true},
    };
    QRandomGenerator random(kRandomSeed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("%1.mediaprj").arg(c.nameBytes));
        ZuMediaProject* project = openNamed("song", file);
        ASSERT_TRUE(m_handler->saveProject());
        const QByteArray before = readFile(file);
        ASSERT_FALSE(before.isEmpty());

        QString name;
        for (int i = 0; i < c.nameBytes; ++i)
            name.append(QChar('a' + int(random.bounded(26))));
        project->rootNode()->createSubTrack(ZuMediaTrack::kAudio, nullptr, 0)->setName(name);
        project->setModified(true);
        m_emitted.clear();
        answerNextBox(QMessageBox::Ok);
        {
            FileSizeLimit full(c.room);
            if (!full.active())
                GTEST_SKIP() << "no file size limit here";
            EXPECT_FALSE(m_handler->saveProject(true));
        }
        EXPECT_EQ(m_emitted, (QList<Emission>{{"aboutToBeSaved", project}}));
        ASSERT_FALSE(shownBoxes().isEmpty());
        EXPECT_EQ(shownBoxes().last().title, "Error saving project.");
        EXPECT_EQ(shownBoxes().last().text,
                  "Project could not be saved.\n" + QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_TRUE(project->isModified());
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});

        // With room again the same save goes through.
        EXPECT_TRUE(m_handler->saveProject(true));
        EXPECT_FALSE(project->isModified());
        EXPECT_TRUE(m_handler->saveError().isEmpty());
        EXPECT_EQ(QFileInfo(file).size() > kWriteBufferBytes, c.aboveBuffer) << QFileInfo(file).size();
        m_handler->closeProject();
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(MediaProjectHandlerTest, ModifiedSavedProjectAsksBeforeALoad)
{
    const struct
    {
        int answer;
        bool loads;
        bool written;
    } cases[] = {
        {QMessageBox::Yes, true, true},
        {QMessageBox::No, true, false},
        {QMessageBox::Cancel, false, false},
    };
    const QString other = writeProjectFile("other");
    for (const auto& c : cases) {
        const QString file = path("current.mediaprj");
        QFile::remove(file);
        ZuMediaProject* project = openNamed("current", file);
        ASSERT_TRUE(m_handler->saveProject());
        QFile::resize(file, 0); // a rewrite shows as a file that is not empty
        project->addUndoPoint("Edit");
        answerNextBox(c.answer);
        ZuMediaProject* loaded = m_handler->loadProject(other);
        EXPECT_EQ(loaded != nullptr, c.loads) << c.answer;
        EXPECT_EQ(QFileInfo(file).size() > 0, c.written) << c.answer;
        EXPECT_EQ(m_handler->currentProject() == project, !c.loads) << c.answer;
        const ZuBoxRequest box = shownBoxes().last();
        EXPECT_EQ(box.title, "Project changed");
        EXPECT_EQ(box.text, "Save changes to project current?");
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
}

// Another project taking the open one's place (a created or downloaded
// cloud project) writes its unsaved edits first, without a question: they
// are there when it is opened again.
TEST_F(MediaProjectHandlerTest, ProjectReplacedByAnotherKeepsItsUnsavedEdits)
{
    const QString file = path("edited.mediaprj");
    ZuMediaProject* project = openNamed("edited", file);
    ASSERT_TRUE(m_handler->saveProject());
    project->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName("Added");
    ASSERT_TRUE(project->isModified());
    const int boxes = shownBoxes().size();
    m_emitted.clear();

    auto* other = new ZuMediaProject;
    m_handler->setProject(other);
    EXPECT_EQ(m_handler->currentProject(), other);
    EXPECT_EQ(shownBoxes().size(), boxes);
    const QList<Emission> expected = {{"aboutToBeSaved", project}, {"saved", project}, {"aboutToBeDeleted", project},
                                      {"changed", nullptr}, {"changed", other}};
    EXPECT_EQ(m_emitted, expected);

    ZuMediaProject* reopened = m_handler->loadProject(file);
    ASSERT_NE(reopened, nullptr);
    QStringList names;
    for (ZuMediaTrack* track : reopened->tracks(ZuMediaTrack::kAllTypes))
        names << track->nodeName();
    EXPECT_EQ(names, QStringList{"Added"});
}

// The open project's save before a switch: when it fails, the box says so
// and the question follows; on Cancel (or a Yes that fails again) the open
// project stays with its edits and the new one is let go, on No it gives
// way unsaved. A project never saved, or without edits, gives way as before.
TEST_F(MediaProjectHandlerTest, ASwitchWaitsForTheOpenProjectsSave)
{
    constexpr int kNoBox = 0;
    // A folder where the file goes: no write can replace it.
    const QString blocked = path("blocked.mediaprj");
    ASSERT_TRUE(QDir().mkpath(blocked));
    struct Case
    {
        const char* what;
        QString file;
        bool edited;
        int answer;
        bool replaced;
    };
    const Case cases[] = {
        {"edits that cannot be written, Cancel", blocked, true, QMessageBox::Cancel, false},
        {"edits that cannot be written, Yes", blocked, true, QMessageBox::Yes, false},
        {"edits that cannot be written, No", blocked, true, QMessageBox::No, true},
        {"no edits", blocked, false, kNoBox, true},
        {"never saved: no file to write", QString(), true, kNoBox, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_handler->closeProject();
        auto* open = new ZuMediaProject;
        open->setName("open");
        open->setFilePath(c.file);
        ASSERT_TRUE(m_handler->setProject(open));
        open->setModified(c.edited);
        ASSERT_EQ(open->isModified(), c.edited);
        m_emitted.clear();
        const int boxes = shownBoxes().size();
        QStringList titles;
        if (c.answer != kNoBox) {
            answerNextBox(QMessageBox::Ok);
            answerNextBox(c.answer);
            titles << "Error saving project." << "Project changed";
            if (c.answer == QMessageBox::Yes) {
                answerNextBox(QMessageBox::Ok);
                titles << "Error saving project.";
            }
        }

        auto* next = new ZuMediaProject;
        const QPointer<ZuMediaProject> nextAlive(next);
        EXPECT_EQ(m_handler->setProject(next), c.replaced);
        EXPECT_EQ(m_handler->currentProject(), c.replaced ? next : open);
        EXPECT_EQ(nextAlive.isNull(), !c.replaced) << "the new project is let go";
        EXPECT_EQ(shownBoxTitles(boxes), titles);
        if (c.replaced)
            continue;
        EXPECT_TRUE(open->isModified());
        QList<Emission> expected = {{"aboutToBeSaved", open}};
        if (c.answer == QMessageBox::Yes)
            expected.append({"aboutToBeSaved", open});
        EXPECT_EQ(m_emitted, expected) << "nothing closed, nothing changed";
    }
    // The open project again: nothing to replace, nothing written.
    ZuMediaProject* current = m_handler->currentProject();
    m_emitted.clear();
    EXPECT_TRUE(m_handler->setProject(current));
    EXPECT_TRUE(m_emitted.isEmpty());
}

// The ways the open project closes: the window's close and a load ask
// where there are edits; a switch and a log-out save quietly. Each gives
// whether the close went on.
struct ClosePath
{
    const char* name;
    bool asks;
    bool replacesProject;
    std::function<bool(ZuMediaProjectHandler*, const QString& other)> close;
};
const ClosePath kClosePaths[] = {
    {"the window's close", true, false,
     [](ZuMediaProjectHandler* h, const QString&) { return h->saveProject(false, false); }},
    {"a load", true, true, [](ZuMediaProjectHandler* h, const QString& other) { return h->loadProject(other) != nullptr; }},
    {"a switch", false, true, [](ZuMediaProjectHandler* h, const QString&) { return h->setProject(new ZuMediaProject); }},
    {"a log-out", false, false, [](ZuMediaProjectHandler* h, const QString&) { return h->saveBeforeClosing(); }},
};
const QString kQuestion = QStringLiteral("Project changed");
const QString kSaveError = QStringLiteral("Error saving project.");
// A full disk: no file of this process grows at all.
constexpr rlim_t kNoRoom = 0;

// A project's file removed from outside after it was written is asked
// about before any close writes it again, with or without room on the
// disk; without edits nothing is written. A project never written, and
// the quiet save of a synchronisation, write it without a question.
TEST_F(MediaProjectHandlerTest, AFileRemovedFromOutsideIsAskedAboutBeforeItIsWrittenAgain)
{
    const struct
    {
        const char* name;
        bool written; // once, then removed
        bool edited;
        bool full;
        QList<int> answers;
        QStringList boxes;
        bool goesOn;
        bool writesAgain;
    } cases[] = {
        {"no edits", true, false, false, {}, {}, true, false},
        {"no edits, full disk", true, false, true, {}, {}, true, false},
        {"Yes", true, true, false, {QMessageBox::Yes}, {kQuestion}, true, true},
        {"No", true, true, false, {QMessageBox::No}, {kQuestion}, true, false},
        {"Cancel", true, true, false, {QMessageBox::Cancel}, {kQuestion}, false, false},
        {"Yes onto a full disk", true, true, true, {QMessageBox::Yes, QMessageBox::Ok}, {kQuestion, kSaveError}, false,
         false},
        {"No, full disk", true, true, true, {QMessageBox::No}, {kQuestion}, true, false},
        {"never written", false, true, false, {}, {}, true, true},
    };
    const QString other = writeProjectFile("other");
    const QString file = path("gone.mediaprj");
    for (const ClosePath& way : kClosePaths) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            m_handler->closeProject();
            QFile::remove(file);
            ZuMediaProject* project = openNamed("gone", file);
            ASSERT_EQ(m_handler->currentProject(), project);
            if (c.written) {
                ASSERT_TRUE(m_handler->saveProject());
                ASSERT_TRUE(QFile::remove(file));
            }
            if (c.edited)
                project->addUndoPoint("Edit");
            const int boxes = shownBoxes().size();
            for (int answer : c.answers)
                answerNextBox(answer);
            bool wentOn = false;
            {
                std::unique_ptr<FileSizeLimit> full;
                if (c.full) {
                    full = std::make_unique<FileSizeLimit>(kNoRoom);
                    if (!full->active())
                        GTEST_SKIP() << "no file size limit here";
                }
                wentOn = way.close(m_handler, other);
            }
            EXPECT_EQ(wentOn, c.goesOn);
            EXPECT_EQ(QFileInfo::exists(file), c.writesAgain);
            EXPECT_EQ(m_handler->currentProject() == project, !(c.goesOn && way.replacesProject));
            EXPECT_EQ(shownBoxTitles(boxes), c.boxes);
            if (!c.boxes.isEmpty()) {
                const ZuBoxRequest question = shownBoxes().value(boxes);
                EXPECT_EQ(question.text, "Save changes to project gone?");
                EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            }
        }
    }

    // The synchronisation's quiet save writes the removed file again.
    m_handler->closeProject();
    const QString synced = path("synced.mediaprj");
    auto* project = new ZuMediaProject;
    project->setFilePath(synced);
    ASSERT_TRUE(m_handler->setProject(project));
    ASSERT_TRUE(m_handler->saveProject());
    ASSERT_TRUE(QFile::remove(synced));
    const int boxes = shownBoxes().size();
    EXPECT_TRUE(m_handler->saveProject(true, false));
    EXPECT_TRUE(QFileInfo::exists(synced));
    EXPECT_EQ(shownBoxes().size(), boxes);
}

// A write nobody asked for that fails before a close (a full disk) brings
// the question: No goes on without saving, Cancel stays, a Yes tries again.
// Such writes: a project never written, on every close; the edits of a
// present file, on a switch and a log-out (the window's close and a load
// ask before they write).
TEST_F(MediaProjectHandlerTest, AWriteNobodyAskedForThatFailsBringsTheQuestion)
{
    const struct
    {
        const char* name;
        int answer;
        bool roomAtTheQuestion;
        bool goesOn;
        bool written;
    } cases[] = {
        {"No", QMessageBox::No, false, true, false},
        {"Cancel", QMessageBox::Cancel, false, false, false},
        {"Yes, still full", QMessageBox::Yes, false, false, false},
        {"Yes with room again", QMessageBox::Yes, true, true, true},
    };
    const QString other = writeProjectFile("other");
    const QString file = path("full.mediaprj");
    // Lives as long as the answers that lift it may wait.
    std::unique_ptr<FileSizeLimit> full;
    for (const bool neverWritten : {true, false}) {
        for (const ClosePath& way : kClosePaths) {
            if (!neverWritten && way.asks)
                continue;
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(neverWritten ? "never written, " : "present file, ") + way.name + ", "
                             + c.name);
                m_handler->closeProject();
                QFile::remove(file);
                ZuMediaProject* project = openNamed("full", file);
                ASSERT_EQ(m_handler->currentProject(), project);
                if (!neverWritten) {
                    ASSERT_TRUE(m_handler->saveProject());
                }
                project->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName("Added");
                ASSERT_TRUE(project->isModified());
                const QByteArray before = readFile(file);
                const int boxes = shownBoxes().size();
                full = std::make_unique<FileSizeLimit>(kNoRoom);
                if (!full->active())
                    GTEST_SKIP() << "no file size limit here";
                answerNextBox(QMessageBox::Ok);
                const bool room = c.roomAtTheQuestion;
                answerNextBox(c.answer, [&full, room] {
                    if (room)
                        full.reset();
                });
                if (c.answer == QMessageBox::Yes && !c.roomAtTheQuestion)
                    answerNextBox(QMessageBox::Ok);
                const bool wentOn = way.close(m_handler, other);
                full.reset();
                EXPECT_EQ(wentOn, c.goesOn);
                EXPECT_EQ(m_handler->currentProject() == project, !(c.goesOn && way.replacesProject));
                if (c.written) {
                    EXPECT_NE(readFile(file), before);
                } else {
                    EXPECT_EQ(readFile(file), before);
                }
                QStringList expected{kSaveError, kQuestion};
                if (c.answer == QMessageBox::Yes && !c.roomAtTheQuestion)
                    expected << kSaveError;
                EXPECT_EQ(shownBoxTitles(boxes), expected);
                EXPECT_EQ(shownBoxes().value(boxes + 1).text, "Save changes to project full?");
            }
        }
    }
}

// A No lets the project go unsaved for the rest of that close (a log-out
// or an opening saves more than once on its way); an edit after it, or a
// close that asks, brings the question again.
TEST_F(MediaProjectHandlerTest, ANoHoldsUntilTheNextEdit)
{
    const QString file = path("declined.mediaprj");
    ZuMediaProject* project = openNamed("declined", file);
    ASSERT_EQ(m_handler->currentProject(), project);
    ASSERT_TRUE(m_handler->saveProject());
    ASSERT_TRUE(QFile::remove(file));
    project->addUndoPoint("Edit");
    const int boxes = shownBoxes().size();

    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(m_handler->saveBeforeClosing());
    EXPECT_TRUE(m_handler->saveBeforeClosing());
    EXPECT_EQ(shownBoxes().size(), boxes + 1);
    // The window's close asks all the same.
    answerNextBox(QMessageBox::Cancel);
    EXPECT_FALSE(m_handler->saveProject(false, false));
    EXPECT_EQ(shownBoxes().size(), boxes + 2);
    EXPECT_FALSE(QFileInfo::exists(file));

    // An edit after the No.
    project->addUndoPoint("Again");
    answerNextBox(QMessageBox::Yes);
    EXPECT_TRUE(m_handler->saveBeforeClosing());
    EXPECT_EQ(shownBoxes().size(), boxes + 3);
    EXPECT_TRUE(QFileInfo::exists(file));

    // An undo after the No, to a state that still holds an edit.
    ASSERT_TRUE(QFile::remove(file));
    project->addUndoPoint("Edit");
    project->addUndoPoint("More");
    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(m_handler->saveBeforeClosing());
    project->undo();
    ASSERT_TRUE(project->isModified());
    answerNextBox(QMessageBox::Cancel);
    EXPECT_FALSE(m_handler->saveBeforeClosing());
    EXPECT_EQ(shownBoxes().size(), boxes + 5);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MediaProjectHandlerTest, NeverSavedProjectAsksSaveDiscardOrCancel)
{
    const struct
    {
        int answer;
        bool dialog;
        QString chosen;
        bool loads;
    } cases[] = {
        {QMessageBox::Save, true, "saved/draft.mediaprj", true},
        {QMessageBox::Save, true, QString(), false}, // file dialog cancelled
        {QMessageBox::Discard, false, QString(), true},
        {QMessageBox::Cancel, false, QString(), false},
    };
    const QString other = writeProjectFile("other");
    for (const auto& c : cases) {
        ZuMediaProject* draft = openUnsaved(true);
        answerNextBox(c.answer);
        if (c.dialog)
            answerNextSaveFile(c.chosen.isEmpty() ? QString() : path(c.chosen), !c.chosen.isEmpty());
        ZuMediaProject* loaded = m_handler->loadProject(other);
        EXPECT_EQ(loaded != nullptr, c.loads) << c.answer;
        if (!c.loads) {
            EXPECT_EQ(m_handler->currentProject(), draft);
        }
        if (!c.chosen.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(path(c.chosen)));
            EXPECT_EQ(m_emitted.first(), (Emission{"aboutToBeSaved", draft}));
            EXPECT_EQ(m_emitted.at(1), (Emission{"saved", draft}));
        }
        const ZuBoxRequest box = shownBoxes().at(shownBoxes().size() - (c.dialog ? 2 : 1));
        EXPECT_EQ(box.text, "Save changes to project draft?");
        EXPECT_EQ(box.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    }
}

TEST_F(MediaProjectHandlerTest, UnreadableFileFailsAndKeepsTheOpenProject)
{
    // A plain XML document, never enciphered, and a file that is not there.
    auto* plain = new ZuMediaProject;
    plain->setFilePath(path("plain.mediaprj"));
    ASSERT_TRUE(plain->save("xml", nullptr));
    plain->removeChildren();
    plain->release();
    for (const QString& file : {path("plain.mediaprj"), path("missing.mediaprj")}) {
        ZuMediaProject* open = openUnsaved(false);
        answerNextBox(QMessageBox::Ok);
        EXPECT_EQ(m_handler->loadProject(file), nullptr);
        EXPECT_EQ(m_handler->currentProject(), open);
        const ZuBoxRequest box = shownBoxes().last();
        EXPECT_EQ(box.title, "Error loading project!");
        EXPECT_EQ(box.text, "Loading project failed!");
        EXPECT_TRUE(m_handler->recentProjects().isEmpty());
        for (const Emission& e : m_emitted)
            EXPECT_NE(e.name, "aboutToBeDeleted");
    }
}

TEST_F(MediaProjectHandlerTest, RecentListKeepsTwentyDistinctMostRecentFirst)
{
    const QString first = writeProjectFile("p0");
    ASSERT_NE(m_handler->loadProject(first), nullptr);
    ASSERT_NE(m_handler->loadProject(first), nullptr);
    EXPECT_EQ(m_handler->recentProjects(), QStringList{first});

    QStringList files{first};
    for (int i = 1; i <= ZuMediaProjectHandler::kRecentLimit; ++i) {
        files.prepend(writeProjectFile(QStringLiteral("p%1").arg(i)));
        ASSERT_NE(m_handler->loadProject(files.first()), nullptr);
    }
    // The 21st distinct file drops the oldest.
    EXPECT_EQ(m_handler->recentProjects(), files.mid(0, ZuMediaProjectHandler::kRecentLimit));
}

TEST_F(MediaProjectHandlerTest, SettingsDefaultsAndStoredRecentList)
{
    m_handler->readSettings();
    EXPECT_EQ(m_handler->projectPath(), documentsPath() + "/My Lox Projects");
    EXPECT_TRUE(QFileInfo(documentsPath() + "/My Lox Projects").isDir());
    EXPECT_EQ(m_handler->importAudioFilePath(), "projects/audio");
    EXPECT_TRUE(m_handler->recentProjects().isEmpty());

    // An empty list leaves an older stored array in place.
    {
        auto settings = ZuSettingsStore::open();
        settings->beginWriteArray("recentProjects");
        for (int i = 0; i < 25; ++i) {
            settings->setArrayIndex(i);
            settings->setValue("project", i == 3 ? QString() : QStringLiteral("/x/p%1.mediaprj").arg(i));
        }
        settings->endArray();
    }
    m_handler->writeSettings();
    m_handler->readSettings();
    // Read in full: empty entries skipped, no limit.
    EXPECT_EQ(m_handler->recentProjects().size(), 24);
    EXPECT_EQ(m_handler->recentProjects().first(), "/x/p0.mediaprj");

    // The next load trims it.
    ASSERT_NE(m_handler->loadProject(writeProjectFile("latest")), nullptr);
    EXPECT_EQ(m_handler->recentProjects().size(), ZuMediaProjectHandler::kRecentLimit);
    EXPECT_EQ(m_handler->recentProjects().first(), path("latest.mediaprj"));

    m_handler->setImportAudioFilePath("/imports");
    m_handler->writeSettings();
    auto settings = ZuSettingsStore::open();
    EXPECT_EQ(settings->value("path/importAudioFilePath").toString(), "/imports");
    EXPECT_EQ(settings->value("path/projectPath").toString(), m_dir.path());
    EXPECT_EQ(settings->value("recentProjects/size").toInt(), ZuMediaProjectHandler::kRecentLimit);
}

TEST_F(MediaProjectHandlerTest, TransportButtonsFollowTheOpenProject)
{
    auto* transportNode = new ZuTransport;
    ZuTransport& transport = *transportNode;
    const ZuTransport::ValueId buttons[] = {ZuTransport::PlayId, ZuTransport::RecordId, ZuTransport::WindId,
                                            ZuTransport::RewindId};
    openUnsaved(false);
    for (ZuTransport::ValueId id : buttons)
        EXPECT_TRUE(transport.valueById(id)->isEnabled()) << id;
    m_handler->closeProject();
    for (ZuTransport::ValueId id : buttons)
        EXPECT_FALSE(transport.valueById(id)->isEnabled()) << id;
    EXPECT_EQ(m_emitted.last(), (Emission{"changed", nullptr}));
    transportNode->release();
}

} // namespace
