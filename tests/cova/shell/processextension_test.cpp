// The in-host process object: made for its owner by the factory the host
// component calls, and the views it makes by name.
#include "audio/driver/zuaudiosys.h"
#include "cova/shell/covaextensionview.h"
#include "cova/shell/covaplugview.h"
#include "cova/shell/covaprocessextension.h"
#include "cova/shell/createmainview.h"
#include "framework/zuapplicationbase.h"
#include "media/zumediaproject.h"
#include "media/zumediaprojecthandler.h"
#include "media/zumediatrack.h"
#include "support/testboxes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture keeps one reference to the owner for the whole test, so an owner count of 2 means
// that one process object is holding it. Tests release their process object before the fixture
// lets go of the owner.
class ProcessExtensionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_audio = new ZuAudioSys(nullptr);
        m_owner = new ZuObject(nullptr);
        // The stand-alone main view comes from this factory, which is shared by all plug objects.
        // It has to be in place before a view is asked for by name.
        ZuGenericPlug::setMainViewFactory(&createMainView);
    }
    void TearDown() override
    {
        // The factory and the application mode are static and outlive the fixture, so both are put
        // back here; otherwise an in-host test would change the mode for the tests that follow.
        ZuGenericPlug::setMainViewFactory(nullptr);
        ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeStandAlone);
        m_owner->release();
        m_audio->release();
    }

    ZuAudioSys* m_audio = nullptr;
    ZuObject* m_owner = nullptr;
};

TEST_F(ProcessExtensionTest, TheFactoryMakesAProcessObjectHoldingItsOwner)
{
    CovaProcessExtension* process = createProcessExtension(m_owner);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->ZuObject::ownerObject(), m_owner);
    // One reference is the fixture's and one the process object's. The drop back to 1 after the
    // release shows that the process object gave its reference up.
    EXPECT_EQ(m_owner->referenceCount(), 2);
    process->release();
    EXPECT_EQ(m_owner->referenceCount(), 1);
}

TEST_F(ProcessExtensionTest, ViewsByName)
{
    struct Case {
        const char* name;
        int mode;
        bool extensionView; // else the stand-alone main view
    };
    // The exact name gives the extension view in either mode. For other names the mode decides:
    // extension view in the host, main view when stand-alone. The lower-case row shows that the
    // name is compared with case, since it is treated like "Other".
    const Case cases[] = {
        {"EditorCovaView", ZuApplicationBase::kModeInHost, true},
        {"EditorCovaView", ZuApplicationBase::kModeStandAlone, true},
        {"editorcovaview", ZuApplicationBase::kModeStandAlone, false},
        {"Other", ZuApplicationBase::kModeStandAlone, false},
        {"Other", ZuApplicationBase::kModeInHost, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(c.mode));
        // The mode is set before the process object is made, so creation and view request see the
        // same mode.
        ZuApplicationBase::setApplicationMode(c.mode);
        CovaProcessExtension* process = createProcessExtension(m_owner);
        ASSERT_NE(process, nullptr);
        // The test owns the widget that comes back, and destroying it is what ends the view's hold
        // on the process object.
        std::unique_ptr<QWidget> view;
        if (ZuPluginUserInterface* ui = process->createViewByName(QString::fromLatin1(c.name)))
            view.reset(ui->widget());
        ASSERT_NE(view, nullptr);
        // Both casts are checked, so a widget that is neither of the two view types fails as well
        // as one of the wrong type.
        EXPECT_EQ(qobject_cast<CovaExtensionView*>(view.get()) != nullptr, c.extensionView);
        EXPECT_EQ(qobject_cast<CovaPlugView*>(view.get()) != nullptr, !c.extensionView);
        EXPECT_EQ(static_cast<ZuObject*>(process)->referenceCount(), 2) << "the view holds the process object";
        // The view goes first, while the test still holds its own reference, so that the count can
        // be read afterwards: 2 with the view, 1 without it.
        view.reset();
        EXPECT_EQ(static_cast<ZuObject*>(process)->referenceCount(), 1);
        process->release();
    }
}

TEST_F(ProcessExtensionTest, HostStateQueryAnswersTrueForStateZeroOnly)
{
    const struct
    {
        int state;
        bool answer;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    CovaProcessExtension* process = createProcessExtension(m_owner);
    ASSERT_NE(process, nullptr);
    for (const auto& c : cases)
        EXPECT_EQ(process->hostStateQuery(c.state), c.answer) << c.state;
    process->release();
}

} // namespace

// The plug-in ends with its host: the open project's edits reach its local
// file, without a question and without a box.
TEST_F(ProcessExtensionTest, EndingSavesTheOpenProjectWithoutABox)
{
    ZuApplicationBase::setApplicationMode(ZuApplicationBase::kModeInHost);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("hosted.mediaprj"));
    CovaProcessExtension* process = createProcessExtension(m_owner);
    ASSERT_NE(process, nullptr);
    // The shared handler exists while a process object does, so it can be fetched only after the
    // creation above.
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    ASSERT_NE(handler, nullptr);
    auto* project = new ZuMediaProject;
    project->setName(QStringLiteral("hosted"));
    project->setFilePath(file);
    ASSERT_TRUE(handler->setProject(project));
    // This first save brings the file up to date without the track. Whatever differs later was
    // written after this point.
    ASSERT_TRUE(handler->saveProject(true, false));
    // The track is made after the save, so finding its name in the file proves that ending the
    // process object wrote once more.
    project->createTrack(ZuMediaTrack::kVideo, nullptr, 0)->setName(QStringLiteral("Unsaved"));
    ASSERT_TRUE(project->isModified());
    // The list of shown boxes covers more than this test, so the check compares its size before
    // and after the release instead of expecting it to be empty.
    const int boxes = orvanta::test::shownBoxes().size();
    process->release();
    EXPECT_EQ(orvanta::test::shownBoxes().size(), boxes);

    // Read back as the next start reads it.
    auto* reader = new ZuMediaProjectHandler(nullptr, nullptr);
    // The shared handler went with the process object, so a separate one reads the file. Both
    // settings must match those used for writing, or the document cannot be decoded.
    reader->setEncrypt(true);
    reader->setCompress(true);
    ZuMediaProject* saved = ZuMediaProject::loadFromFile(file, reader);
    ASSERT_NE(saved, nullptr);
    QStringList names;
    for (ZuMediaTrack* track : saved->allTracks(ZuMediaTrack::kVideo))
        names << track->nodeName();
    EXPECT_EQ(names, QStringList{QStringLiteral("Unsaved")});
    saved->release();
    delete reader;
}
