// Remote file operations of the client's file service against the local
// cloud service: the index requests, contents and multipart posts.
#include "cloud/zunetfiles.h"
#include "cloud/zunetfiletransfer.h"
#include "cloudclientfixture.h"
#include "cloudrequestlog.h"
#include "support/statustexts.h"

namespace {

// A transferer that keeps its own files: the file service asks it.
class OwnFilesTransferer : public ZuNetfileTransfer
{
public:
    // The null and the name "own" go straight to the base class; this class keeps no state of its
    // own.
    OwnFilesTransferer()
        : ZuNetfileTransfer(nullptr, QStringLiteral("own"))
    {
    }
    // The transfer calls do nothing, so an informer given to put or get would never be told. That
    // is enough for the one test that installs this class: it asks about existence and size.
    void put(const QString&, const QString&, INetFileInformer*, ZuProgressHandler*) override {}
    void get(const QString&, const QString&, INetFileInformer*, ZuProgressHandler*) override {}
    void abort() override {}
    void cancelAll() override {}
    // Says yes to a path that was never stored, so a true answer shows who gave it.
    bool fileExists(const QString&) override { return true; }
    // The service answers 0 for the same missing file, so 7 can't be mistaken for its reply.
    qint64 fileSize(const QString&) override { return 7; }
};

} // namespace

using orvanta::test::StatusTexts;

class FilesTest : public CloudClientFixture
{
protected:
    // A fatal failure in here makes googletest skip the test body, so the tests can use m_files
    // without checking it.
    void SetUp() override
    {
        CloudClientFixture::SetUp();
        ASSERT_TRUE(registerAndLogIn(QStringLiteral("filer")));
        // The object sits below the client in the Qt object tree, so the client deletes it and the
        // pointer must not be used after the client is gone.
        m_files = static_cast<QObject*>(m_client.get())->findChild<ZuNetFiles*>();
        ASSERT_NE(m_files, nullptr);
    }

    // Path in the logged-in user's folder: for user id 12, "doc.xml" becomes "u12_filer/doc.xml".
    // The "filer" must match the name that SetUp registers. The file name is filled in last, so a
    // percent sign in it is not taken for a place marker.
    QString remote(const QString& name) const
    {
        return QStringLiteral("u%1_filer/%2").arg(m_client->userId()).arg(name);
    }

    // Picks the entries with exactly this tag, in logged order. What set-up logged counts too,
    // unless the test clears the log first.
    QVector<CloudRequestLog::Entry> entriesOf(const QString& tag)
    {
        QVector<CloudRequestLog::Entry> found;
        // A const copy: iterating it never detaches from the service's list.
        const QVector<CloudRequestLog::Entry> entries = m_service.service().log().entries();
        for (const CloudRequestLog::Entry& entry : entries) {
            if (entry.request == tag)
                found.append(entry);
        }
        return found;
    }

    ZuNetFiles* m_files = nullptr;
};

TEST_F(FilesTest, ContentUploadIsAMultipartPostWithBothParts)
{
    // The angle brackets, plus and ampersand would change under XML escaping or form decoding, so
    // the comparisons below show that the bytes travel raw.
    const QByteArray content = QByteArrayLiteral("<xml>a document + more & less</xml>");
    ASSERT_TRUE(m_client->uploadFile(remote(QStringLiteral("doc.xml")), content));
    const QVector<CloudRequestLog::Entry> posts = entriesOf(QStringLiteral("putfile"));
    ASSERT_EQ(posts.size(), 1);
    // The two blanks ending the first text count in the comparison.
    EXPECT_EQ(posts.first().parts,
              (QStringList{QStringLiteral("cova  "), QStringLiteral("covafile covafile application/octet-stream")}));
    EXPECT_EQ(posts.first().contentBytes, content.size());
    EXPECT_EQ(m_client->downloadFile(remote(QStringLiteral("doc.xml"))), content);
}

TEST_F(FilesTest, EmptyContentIsRefusedWithoutARequest)
{
    m_service.service().log().clear();
    EXPECT_FALSE(m_files->uploadContent(QByteArray(), remote(QStringLiteral("empty.xml"))));
    EXPECT_TRUE(entriesOf(QStringLiteral("putfile")).isEmpty());
    // On a string list, contains matches whole entries, so the full wording must agree.
    EXPECT_TRUE(m_messages.contains(QStringLiteral("0: Network file upload error: No content.")));
}

TEST_F(FilesTest, IndexRequestsFollowTheStoredFiles)
{
    ASSERT_TRUE(m_files->uploadContent(QByteArrayLiteral("12345"), remote(QStringLiteral("a/one.txt"))));
    ASSERT_TRUE(m_files->uploadContent(QByteArrayLiteral("123"), remote(QStringLiteral("a/two.txt"))));
    ASSERT_TRUE(m_files->uploadContent(QByteArrayLiteral("1"), remote(QStringLiteral("a/sub/three.txt"))));

    EXPECT_EQ(m_files->fileSize(remote(QStringLiteral("a/one.txt")), false), 5);
    EXPECT_EQ(m_files->fileSize(remote(QStringLiteral("a/none.txt")), true), 0);
    // 5 + 3 + 1 = 9: the size takes in the file in the subfolder, while the listings below stay on
    // one level.
    EXPECT_EQ(m_files->folderSize(remote(QStringLiteral("a")), false), 9);
    EXPECT_TRUE(m_files->fileExists(remote(QStringLiteral("a/two.txt"))));
    EXPECT_FALSE(m_files->fileExists(remote(QStringLiteral("a/none.txt"))));
    // No call made this folder; storing three.txt below it is enough.
    EXPECT_TRUE(m_files->testPath(remote(QStringLiteral("a/sub"))));
    // The names come without their folder, and their order is compared as well.
    EXPECT_EQ(m_files->listFiles(remote(QStringLiteral("a"))),
              (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
    EXPECT_EQ(m_files->listFolders(remote(QStringLiteral("a"))), QStringList{QStringLiteral("sub")});
    EXPECT_EQ(m_client->remoteFileNames(remote(QStringLiteral("a"))).size(), 2);

    EXPECT_TRUE(m_files->deleteFile(remote(QStringLiteral("a/one.txt"))));
    EXPECT_FALSE(m_files->deleteFile(remote(QStringLiteral("a/one.txt"))));
    EXPECT_TRUE(m_messages.contains(QStringLiteral("0: Network error: File one.txt could not be deleted.")));
    EXPECT_FALSE(m_files->removeFolder(QString()));
    // The folder still holds two.txt and the subfolder here, so removal doesn't need an empty one.
    EXPECT_TRUE(m_files->removeFolder(remote(QStringLiteral("a"))));
    EXPECT_TRUE(m_files->listFiles(remote(QStringLiteral("a"))).isEmpty());
}

// Markup in a path goes through the protocol's filler: the request stays
// one path of the caller's folder.
TEST_F(FilesTest, PathMarkupIsFiltered)
{
    m_service.service().log().clear();
    // Unfiltered, this name would close its path element and open a second one in another user's
    // folder; that would show as a second field below.
    EXPECT_FALSE(m_files->fileExists(remote(QStringLiteral("x</path><path>u1_other/y"))));
    const QVector<CloudRequestLog::Entry> asked = entriesOf(QStringLiteral("fileexists"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().fields.size(), 1);
    EXPECT_FALSE(asked.first().fields.join(QLatin1Char(' ')).contains(QLatin1Char('<')));
}

// An upload's storage address is granted only for a whole, non-negative
// size the service can read exactly.
TEST_F(FilesTest, UploadAddressTakesOnlyAWholeNonNegativeSize)
{
    constexpr int kUploadAddress = 37;
    // The sizes are text so that malformed ones can be sent. "5x" has a digit before its rubbish,
    // and the last, with 20 digits, is beyond the largest 64-bit integer.
    const struct
    {
        const char* size;
        bool granted;
    } cases[] = {
        {"5", true}, {"0", true}, {"-5", false}, {"5x", false}, {"", false}, {"99999999999999999999", false},
    };
    for (const auto& c : cases) {
        const QDomElement result = m_client->call(
            kUploadAddress, m_client->payload(kUploadAddress, {remote(QStringLiteral("sized.bin")), QLatin1String(c.size)}),
            false);
        // A missing child element comes back null, so a null "success" means that the address was
        // refused.
        EXPECT_EQ(!result.firstChildElement(QStringLiteral("success")).isNull(), c.granted) << c.size;
    }
}

// A transferer that keeps its own files answers instead of the service,
// unless the service is asked for explicitly.
TEST_F(FilesTest, TransfererOfItsOwnFilesAnswersInsteadOfTheService)
{
    // Kept to be put back at the end: the replacement lives on this function's stack and the
    // client outlives it.
    ZuNetfileTransfer* storage = m_files->transferer();
    OwnFilesTransferer own;
    ASSERT_TRUE(m_files->setTransferer(&own));
    m_service.service().log().clear();
    EXPECT_TRUE(m_files->fileExists(remote(QStringLiteral("x"))));
    EXPECT_EQ(m_files->fileSize(remote(QStringLiteral("x")), false), 7);
    EXPECT_TRUE(entriesOf(QStringLiteral("fileexists")).isEmpty());
    EXPECT_TRUE(entriesOf(QStringLiteral("filesize")).isEmpty());
    // True asks the service past the transferer; nothing is stored under this name, hence 0.
    EXPECT_EQ(m_files->fileSize(remote(QStringLiteral("x")), true), 0);
    EXPECT_EQ(entriesOf(QStringLiteral("filesize")).size(), 1);
    m_files->setTransferer(storage);
}

// A named upload's status names its file, also once its progress said
// "Ready."; the name goes with its request, so a later request of the
// thread shows nothing, whether or not the upload's progress was shown.
TEST_F(FilesTest, AnUploadsNameGoesWithItsRequest)
{
    enum class During { Shown, NoHandler, DisplayOff };
    struct Case
    {
        const char* what;
        During during;
        QString lastText; // of the upload; empty: none
    };
    const Case cases[] = {
        {"shown", During::Shown, QStringLiteral("Upload doc0.xml finished successfully.")},
        {"before any progress handler", During::NoHandler, QString()},
        {"while a storage transfer holds the display", During::DisplayOff, QString()},
    };
    // Gives every case a file of its own. The first row expects "doc0.xml" in its text, so it must
    // stay first.
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = remote(QStringLiteral("doc%1.xml").arg(round++));
        StatusTexts status;
        m_client->setProgressHandler(c.during == During::NoHandler ? nullptr : &status);
        m_client->setProgressDisplay(c.during != During::DisplayOff);
        ASSERT_TRUE(m_client->uploadFile(file, QByteArrayLiteral("<xml/>")));
        // Display and handler are both back on before the download, so a name left over from the
        // upload would show up in the texts.
        m_client->setProgressDisplay(true);
        m_client->setProgressHandler(&status);
        const QStringList upload = status.texts();
        EXPECT_EQ(upload.isEmpty() ? QString() : upload.last(), c.lastText) << upload.join('|').toStdString();
        EXPECT_EQ(m_client->downloadFile(file), QByteArrayLiteral("<xml/>"));
        // The download added no text to those taken after the upload.
        EXPECT_EQ(status.texts(), upload);
        // The handler is a local of this round, so the client must let go of it before the round
        // ends.
        m_client->setProgressHandler(nullptr);
    }
}
