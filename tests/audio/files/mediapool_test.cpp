// The media pool groups live media file objects by absolute path, keeps them
// alive while registered and shares the first object's overview image.
#include "audio/files/mediafilereference.h"
#include "audio/files/zumediafile.h"
#include "audio/files/zumediaimage.h"
#include "audio/files/zumediapool.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// A media file that makes its overview image on first request, as an audio
// file does, and counts its destruction.
class ImageFile : public ZuMediaFile
{
public:
    ImageFile(const QString& path, int* destroyed = nullptr)
        : ZuMediaFile(path, kAudio, nullptr)
        , m_destroyed(destroyed)
    {
    }
    ~ImageFile() override
    {
        delete m_image;
        if (m_destroyed)
            ++*m_destroyed;
    }
    ZuMediaImage* overviewImage() override
    {
        ++m_imageRequests;
        if (!m_image)
            m_image = new ZuMediaImage(this);
        return m_image;
    }
    int imageRequests() const { return m_imageRequests; }
    // Current reference count, read by retaining and releasing once.
    int references()
    {
        const int count = retain() - 1;
        release();
        return count;
    }

private:
    ZuMediaImage* m_image = nullptr;
    int m_imageRequests = 0;
    int* m_destroyed = nullptr;
};

// A file whose destruction waits for another thread's registration, as an
// overview image joins its peak builder, which registers the audio it reads.
class JoiningFile : public ZuMediaFile
{
public:
    JoiningFile(const QString& path, ZuMediaFile* other, std::thread* worker, bool* joined)
        : ZuMediaFile(path, kAudio, nullptr)
        , m_other(other)
        , m_worker(worker)
        , m_joined(joined)
    {
    }
    ~JoiningFile() override
    {
        std::promise<void> registered;
        std::future<void> done = registered.get_future();
        ZuMediaFile* other = m_other;
        *m_worker = std::thread([other, registered = std::move(registered)]() mutable {
            ZuMediaPool::instance()->addFile(other);
            registered.set_value();
        });
        *m_joined = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    }

private:
    ZuMediaFile* m_other;
    std::thread* m_worker;
    bool* m_joined;
};

class MediaPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pool = new ZuMediaPool(nullptr);
    }
    void TearDown() override
    {
        if (ZuMediaPool::instance())
            ZuMediaPool::instance()->release();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ZuMediaPool* m_pool = nullptr;
};

TEST_F(MediaPoolTest, RegistersANewFileAndKeepsItAliveUntilRemoved)
{
    int destroyed = 0;
    auto* file = new ImageFile(path("a.wav"), &destroyed);
    MediaFileReference* entry = m_pool->findReference(file);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->path(), QDir(m_dir.path()).absoluteFilePath("a.wav"));
    EXPECT_EQ(entry->files(), QList<ZuMediaFile*>{file});
    EXPECT_EQ(file->references(), 2);

    file->release();
    EXPECT_EQ(destroyed, 0);
    m_pool->removeFile(file);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(m_pool->findReference(nullptr), nullptr);
}

TEST_F(MediaPoolTest, GroupsObjectsByCaseSensitivePath)
{
    struct Case {
        const char* first;
        const char* second;
        bool sameEntry;
    };
    const Case cases[] = {
        {"same.wav", "same.wav", true},
        {"Case.wav", "case.wav", false},
        {"one.wav", "two.wav", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        auto* a = new ImageFile(path(c.first));
        auto* b = new ImageFile(path(c.second));
        MediaFileReference* entryA = m_pool->findReference(a);
        MediaFileReference* entryB = m_pool->findReference(b);
        ASSERT_NE(entryA, nullptr);
        ASSERT_NE(entryB, nullptr);
        EXPECT_EQ(entryA == entryB, c.sameEntry);
        if (c.sameEntry) {
            EXPECT_EQ(entryA->files(), (QList<ZuMediaFile*>{a, b}));
        }
        a->release();
        b->release();
        m_pool->clear();
    }
}

TEST_F(MediaPoolTest, AllObjectsOfAPathShareTheFirstObjectsImage)
{
    auto* first = new ImageFile(path("shared.wav"));
    auto* second = new ImageFile(path("shared.wav"));
    ZuMediaImage* image = m_pool->audioImage(second);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, first->overviewImage());
    EXPECT_EQ(second->imageRequests(), 0);
    EXPECT_EQ(m_pool->audioImage(first), image);
    first->release();
    second->release();
}

TEST_F(MediaPoolTest, AudioImageRegistersAnUnknownObject)
{
    // Made while no pool existed, so it never registered itself.
    m_pool->release();
    auto* file = new ImageFile(path("late.wav"));
    m_pool = new ZuMediaPool(nullptr);
    ASSERT_EQ(m_pool->findReference(file), nullptr);

    ZuMediaImage* image = m_pool->audioImage(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mediaFile(), file);
    ASSERT_NE(m_pool->findReference(file), nullptr);
    EXPECT_EQ(file->references(), 2);
    file->release();
}

TEST_F(MediaPoolTest, NullArgumentsDoNothing)
{
    m_pool->addFile(nullptr);
    m_pool->removeFile(nullptr);
    EXPECT_EQ(m_pool->audioImage(nullptr), nullptr);
    EXPECT_EQ(m_pool->findReference(nullptr), nullptr);
}

TEST_F(MediaPoolTest, RemovingTheLastObjectDeletesItsEntry)
{
    auto* a = new ImageFile(path("r.wav"));
    auto* b = new ImageFile(path("r.wav"));
    QPointer<MediaFileReference> entry = m_pool->findReference(a);

    m_pool->removeFile(a);
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(entry->files(), QList<ZuMediaFile*>{b});
    EXPECT_EQ(a->references(), 1);

    m_pool->removeFile(a); // no longer registered: nothing changes
    EXPECT_EQ(a->references(), 1);
    EXPECT_EQ(entry->files(), QList<ZuMediaFile*>{b});

    m_pool->removeFile(b);
    EXPECT_TRUE(entry.isNull());
    EXPECT_EQ(m_pool->findReference(b), nullptr);
    a->release();
    b->release();
}

TEST_F(MediaPoolTest, ADestroyedObjectLeavesAnEmptyEntryThatMatchesNothing)
{
    auto* doomed = new ImageFile(path("gone.wav"));
    MediaFileReference* stale = m_pool->findReference(doomed);
    ASSERT_NE(stale, nullptr);
    delete doomed; // destroyed behind the pool's back
    EXPECT_TRUE(stale->isEmpty());
    EXPECT_TRUE(stale->path().isEmpty());

    auto* fresh = new ImageFile(path("gone.wav"));
    ZuMediaImage* image = m_pool->audioImage(fresh);
    EXPECT_EQ(image, fresh->overviewImage());
    MediaFileReference* entry = m_pool->findReference(fresh);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry, stale);
    EXPECT_TRUE(stale->isEmpty());
    fresh->release();
}

TEST_F(MediaPoolTest, ReleasesThatDestroyObjectsDoNotBlockOnThePoolsMutex)
{
    // Removal and clearing release under the pool's mutex; the destruction
    // notice takes that mutex too and must not be sent back.
    int destroyed = 0;
    auto* removed = new ImageFile(path("x.wav"), &destroyed);
    removed->release();
    m_pool->removeFile(removed);
    EXPECT_EQ(destroyed, 1);

    for (const char* name : {"p.wav", "p.wav", "q.wav"})
        (new ImageFile(path(name), &destroyed))->release();
    m_pool->clear();
    EXPECT_EQ(destroyed, 4);
}

TEST_F(MediaPoolTest, ADestructionWaitingForAnotherThreadsRegistrationCompletes)
{
    // The pool's last reference goes through removal and through clearing;
    // the object's destruction needs the pool on another thread meanwhile.
    for (const bool viaClear : {false, true}) {
        SCOPED_TRACE(viaClear ? "clear" : "removeFile");
        auto* other = new ImageFile(path("other.wav"));
        std::thread worker;
        bool joined = false;
        auto* file = new JoiningFile(path("joining.wav"), other, &worker, &joined);
        file->release();
        if (viaClear)
            m_pool->clear();
        else
            m_pool->removeFile(file);
        ASSERT_TRUE(worker.joinable());
        worker.join();
        EXPECT_TRUE(joined);
        EXPECT_NE(m_pool->findReference(other), nullptr);
        m_pool->removeFile(other);
        other->release();
    }
}

// A worker's own reader is made inside an unlisted scope: it never enters
// the pool, so a clear on another thread cannot release it under the
// worker's feet; the scope is the thread's alone and ends with it.
TEST_F(MediaPoolTest, ObjectsMadeInAnUnlistedScopeStayOutOfThePool)
{
    ImageFile* reader = nullptr;
    ImageFile* other = nullptr;
    std::thread worker([&] {
        const ZuMediaPool::Unlisted unlisted;
        reader = new ImageFile(path("read.wav"));
        // Meanwhile the GUI thread's objects register as ever.
        std::thread([&] { other = new ImageFile(path("other.wav")); }).join();
    });
    worker.join();
    EXPECT_EQ(m_pool->findReference(reader), nullptr);
    EXPECT_EQ(reader->references(), 1);
    EXPECT_NE(m_pool->findReference(other), nullptr);
    m_pool->clear();
    EXPECT_EQ(reader->references(), 1);
    auto* later = new ImageFile(path("read.wav"));
    EXPECT_NE(m_pool->findReference(later), nullptr);
    for (ImageFile* file : {reader, other, later})
        file->release();
}

TEST_F(MediaPoolTest, ClearAndDestructionReleaseEveryObjectOnce)
{
    std::vector<ImageFile*> files;
    for (const char* name : {"c1.wav", "c1.wav", "c2.wav"})
        files.push_back(new ImageFile(path(name)));
    m_pool->clear();
    for (ImageFile* file : files) {
        EXPECT_EQ(file->references(), 1);
        EXPECT_EQ(m_pool->findReference(file), nullptr);
    }

    for (ImageFile* file : files)
        m_pool->addFile(file);
    m_pool->release();
    EXPECT_EQ(ZuMediaPool::instance(), nullptr);
    for (ImageFile* file : files) {
        EXPECT_EQ(file->references(), 1);
        file->release();
    }
}

TEST_F(MediaPoolTest, PrepareImagesMakesAndRefreshesTheFirstObjectsImage)
{
    auto* a = new ImageFile(path("i.wav"));
    auto* b = new ImageFile(path("i.wav"));
    auto* c = new ImageFile(path("j.wav"));
    m_pool->prepareImages();
    // One request makes the image, one comes from its refresh.
    EXPECT_EQ(a->imageRequests(), 2);
    EXPECT_EQ(b->imageRequests(), 0);
    EXPECT_EQ(c->imageRequests(), 2);
    for (ImageFile* file : {a, b, c})
        file->release();
}

TEST_F(MediaPoolTest, RegistrationsAndDestructionsOnSeveralThreadsKeepTheEntriesConsistent)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    const QString shared = path("shared-by-threads.wav");
    // Each round registers a file of the shared path and takes it away again,
    // alternately through the pool and by destroying it behind the pool.
    auto churn = [shared] {
        for (int i = 0; i < kRounds; ++i) {
            auto* file = new ImageFile(shared);
            if (i % 2) {
                delete file;
            } else {
                ZuMediaPool::instance()->removeFile(file);
                file->release();
            }
        }
    };
    std::vector<QThread*> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(QThread::create(churn));
    for (QThread* thread : threads)
        thread->start();
    churn();
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }

    auto* probe = new ImageFile(shared);
    MediaFileReference* entry = m_pool->findReference(probe);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->files(), QList<ZuMediaFile*>{probe});
    probe->release();
}

} // namespace
