// Storage transfers and space over the wire: a download address is checked
// again when it is used, and space is charged by what a write adds.
#include "clouderrors.h"
#include "cloudrequestcodes.h"
#include "cloudrequestlog.h"
#include "cloudservicefixture.h"
#include "cloudstore.h"
#include "framework/zunodedocument.h"
#include "media/zumediaproject.h"
#include "media/zumediatrack.h"

#include <QHash>
#include <QPair>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace CloudRequestCodes;

QString tag(int code)
{
    return CloudTestClient::tag(code);
}

QString urlOf(const CloudTestReply& reply, int code)
{
    return QString::fromUtf8(QByteArray::fromHex(reply.successValue(tag(code), QStringLiteral("url")).toLatin1()));
}

using CloudStorageAccessTest = CloudServiceFixture;

// Small, so a test fills it at little cost.
constexpr qint64 kSpace = 200 * 1024;
// What is left of the owner's space before each write.
constexpr qint64 kSlack = 1000;

class CloudSpaceTest : public CloudServiceFixture
{
protected:
    CloudSpaceTest() { m_service.config().storageLimit = kSpace; }

    // A document of the song with one folder of the writer's whose name is
    // padding long.
    static QByteArray songDocument(const QString& writer, qint64 writerId, int padding)
    {
        auto* project = new ZuMediaProject;
        project->setName(QStringLiteral("song"));
        ZuMediaTrack* track = project->rootNode()->createSubTrack(ZuMediaTrack::kFolder, nullptr, 0);
        track->setOwner(writer);
        track->setOwnerId(quint64(writerId));
        track->setName(QString(padding, QLatin1Char('n')));
        const QByteArray text = nodeDocumentText(project, QStringLiteral("xml"));
        project->release();
        return text;
    }

    qint64 storedSize(const QString& path)
    {
        QString blob;
        qint64 size = 0;
        return m_service.service().store().file(path, &blob, &size) ? size : -1;
    }

    // Sizes the owner's filler so that exactly kSlack bytes of space are left.
    void leaveSlack(qint64 owner, const QString& filler)
    {
        CloudQuota quota;
        ASSERT_TRUE(m_service.service().store().quota(owner, &quota));
        const qint64 size = qMax<qint64>(0, storedSize(filler)) + quota.remainStorage - kSlack;
        ASSERT_GE(size, 0);
        ASSERT_TRUE(m_service.plantFile(filler, owner, QByteArray(int(size), 'f')));
        ASSERT_TRUE(m_service.service().store().quota(owner, &quota));
        ASSERT_EQ(quota.remainStorage, kSlack);
    }
};

} // namespace

// A member removed after taking download addresses reads nothing through
// them: the address is checked again when it is used; the owner's own
// addresses of the same time still serve.
TEST_F(CloudStorageAccessTest, ARemovedMembersEarlierDownloadAddressesReadNothing)
{
    const SharedSong s = shareSong();
    const QString media = s.songFolder + QStringLiteral("/audio/ann/a.wav");
    const QByteArray take = "the owner's take";
    ASSERT_TRUE(m_client->callMultipart(kPutFile, {media}, s.annSession, take).isSuccess(tag(kPutFile)));
    ASSERT_TRUE(m_client->callMultipart(kPutFile, {s.document}, s.annSession, leastDocument()).isSuccess(tag(kPutFile)));
    const auto address = [&](qint64 session, const QString& path) {
        const QString url = urlOf(m_client->call(kDownloadAddress, {path}, session), kDownloadAddress);
        EXPECT_FALSE(url.isEmpty()) << path.toStdString();
        return url;
    };
    const QString bobsBefore = address(s.bobSession, media);
    const QString bobsDocument = address(s.bobSession, s.document);
    const QString bobsMedia = address(s.bobSession, media);
    const QString annsMedia = address(s.annSession, media);
    const QString annsDocument = address(s.annSession, s.document);
    const CloudTestReply read = m_client->get(bobsBefore);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, take);

    ASSERT_TRUE(m_client->call(kRemoveMember, {QString::number(s.song), QString::number(s.bob), QString()}, s.annSession)
                    .isSuccess(tag(kRemoveMember)));
    const struct
    {
        const char* name;
        QString address;
        int status;
    } rows[] = {
        {"the removed member's document address", bobsDocument, 403},
        {"the removed member's media address", bobsMedia, 403},
        {"the owner's media address", annsMedia, 200},
        {"the owner's document address", annsDocument, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CloudTestReply reply = m_client->get(row.address);
        EXPECT_EQ(reply.status, row.status);
        const CloudRequestLog::Entry logged = m_service.service().log().entries().last();
        EXPECT_EQ(logged.request, QStringLiteral("GET"));
        EXPECT_EQ(logged.httpStatus, row.status) << logged.outcome.toStdString();
        if (row.status != 200) {
            EXPECT_FALSE(reply.body.contains(take));
            EXPECT_FALSE(reply.body.contains("ZuMediaProject"));
        }
    }
    // The refused address is used up like any other.
    EXPECT_EQ(m_client->get(bobsMedia).status, 404);
}

// With the owner's space all but full, a write that does not grow the
// owner's files passes, whoever writes and however it is written; one that
// grows them past the space is refused for space, in words of its own.
TEST_F(CloudSpaceTest, WritesAreChargedByWhatTheyAdd)
{
    const SharedSong s = shareSong();
    const QString media = s.songFolder + QStringLiteral("/audio/ann/a.wav");
    const QString bobsMedia = s.songFolder + QStringLiteral("/audio/bob/b.wav");
    const QString filler = QStringLiteral("u%1_ann/filler.bin").arg(s.ann);
    // The padding of each writer's folder in the stored document.
    QHash<qint64, qint64> padding = {{s.annSession, 20000}, {s.bobSession, 20000}};
    const QHash<qint64, QPair<QString, qint64>> writers = {{s.annSession, {QStringLiteral("ann"), s.ann}},
                                                           {s.bobSession, {QStringLiteral("bob"), s.bob}}};
    const auto document = [&](qint64 session, qint64 size) {
        return songDocument(writers.value(session).first, writers.value(session).second, int(size));
    };
    for (const qint64 session : {s.annSession, s.bobSession}) {
        ASSERT_TRUE(m_client->callMultipart(kPutFile, {s.document}, session, document(session, padding.value(session)))
                        .isSuccess(tag(kPutFile)));
    }
    ASSERT_TRUE(m_client->callMultipart(kPutFile, {media}, s.annSession, QByteArray(20000, 'a')).isSuccess(tag(kPutFile)));
    ASSERT_TRUE(
        m_client->callMultipart(kPutFile, {bobsMedia}, s.bobSession, QByteArray(20000, 'b')).isSuccess(tag(kPutFile)));

    // How a write reaches the service.
    enum class Way { Document, Put, Storage };
    const auto write = [&](Way way, qint64 session, const QString& path, qint64 size) -> QString {
        switch (way) {
        case Way::Document:
            return m_client->callMultipart(kPutFile, {path}, session, document(session, size)).errorText(tag(kPutFile));
        case Way::Put:
            return m_client->callMultipart(kPutFile, {path}, session, QByteArray(int(size), 'w')).errorText(tag(kPutFile));
        case Way::Storage: {
            const CloudTestReply granted = m_client->call(kUploadAddress, {path, QString::number(size)}, session);
            if (!granted.isSuccess(tag(kUploadAddress)))
                return granted.errorText(tag(kUploadAddress));
            const CloudTestReply put = m_client->put(urlOf(granted, kUploadAddress), QByteArray(int(size), 's'));
            const CloudRequestLog::Entry logged = m_service.service().log().entries().last();
            EXPECT_EQ(put.status, logged.httpStatus);
            return put.status == 200 ? QString() : logged.outcome;
        }
        }
        return QStringLiteral("?");
    };
    const QString noSpace = QString::fromLatin1(CloudErrors::kNoSpace);
    struct Row
    {
        const char* name;
        Way way;
        qint64 session;
        QString path;
        // The size written as a change of what the path holds now (of the
        // padding, for the document); whether it is refused for space.
        qint64 change;
        bool refused;
    };
    const Row rows[] = {
        {"the owner's smaller document", Way::Document, s.annSession, s.document, -100, false},
        {"the owner's document of the same size", Way::Document, s.annSession, s.document, 0, false},
        {"the owner's document grown within the space", Way::Document, s.annSession, s.document, kSlack / 2, false},
        {"the owner's document grown past the space", Way::Document, s.annSession, s.document, kSlack + 500, true},
        {"the member's smaller document", Way::Document, s.bobSession, s.document, -100, false},
        {"the member's document grown past the space", Way::Document, s.bobSession, s.document, kSlack + 500, true},
        {"the owner's smaller file", Way::Put, s.annSession, media, -100, false},
        {"the owner's file grown past the space", Way::Put, s.annSession, media, kSlack + 1, true},
        {"the member's smaller file", Way::Put, s.bobSession, bobsMedia, -100, false},
        {"the member's file grown past the space", Way::Put, s.bobSession, bobsMedia, kSlack + 1, true},
        {"a new file within the space", Way::Put, s.annSession, s.songFolder + QStringLiteral("/n.txt"), kSlack, false},
        {"a new file past the space", Way::Put, s.annSession, s.songFolder + QStringLiteral("/m.txt"), kSlack + 1, true},
        {"the owner's smaller file through storage", Way::Storage, s.annSession, media, -100, false},
        {"the owner's file grown past the space through storage", Way::Storage, s.annSession, media, kSlack + 1, true},
        {"the member's smaller file through storage", Way::Storage, s.bobSession, bobsMedia, -100, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(leaveSlack(s.ann, filler));
        const qint64 before = storedSize(row.path);
        const qint64 base = row.way == Way::Document ? padding.value(row.session) : qMax<qint64>(0, before);
        const QString error = write(row.way, row.session, row.path, base + row.change);
        if (row.refused) {
            EXPECT_TRUE(error.endsWith(noSpace)) << error.toStdString();
            EXPECT_EQ(storedSize(row.path), before);
        } else {
            EXPECT_EQ(error, QString());
            if (row.way == Way::Document) {
                padding.insert(row.session, base + row.change);
                EXPECT_LT(storedSize(row.path) - before, kSlack + 1);
            } else {
                EXPECT_EQ(storedSize(row.path), base + row.change);
            }
        }
    }

    // An upload address given while the space held it, used once it no
    // longer does: refused for space when it arrives.
    ASSERT_NO_FATAL_FAILURE(leaveSlack(s.ann, filler));
    const CloudTestReply granted
        = m_client->call(kUploadAddress, {s.songFolder + QStringLiteral("/late.txt"), QString::number(kSlack)}, s.annSession);
    ASSERT_TRUE(granted.isSuccess(tag(kUploadAddress))) << granted.body.toStdString();
    ASSERT_TRUE(m_client->callMultipart(kPutFile, {media}, s.annSession, QByteArray(int(storedSize(media) + 1), 'g'))
                    .isSuccess(tag(kPutFile)));
    EXPECT_EQ(m_client->put(urlOf(granted, kUploadAddress), QByteArray(int(kSlack), 'l')).status, 507);
    EXPECT_EQ(m_service.service().log().entries().last().outcome, QStringLiteral("error: ") + noSpace);
    EXPECT_EQ(storedSize(s.songFolder + QStringLiteral("/late.txt")), -1);
}
