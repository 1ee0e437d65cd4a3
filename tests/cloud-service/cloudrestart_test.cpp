// What the service keeps across a restart: accounts, projects and members,
// stored files; what it drops: blobs of uploads that never finished.
#include "cloudrequestcodes.h"
#include "cloudstore.h"
#include "cloudtestclient.h"
#include "cloudtestservice.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace CloudRequestCodes;

} // namespace

// The service object is started, filled, stopped and started again, so what the second half sees
// can only come from its state directory. The ids, the path and the content are declared outside
// the inner block because the later checks compare against them.
TEST(CloudRestart, KeepsUsersProjectsAndFiles)
{
    CloudTestService service;
    ASSERT_TRUE(service.start());
    qint64 ann = 0;
    qint64 bob = 0;
    qint64 project = 0;
    QString path;
    QByteArray content(70000, '\0');
    // The pattern repeats after 251 bytes, a prime, so a block of 4096 or 65536 bytes that is lost
    // or swapped shifts it and shows in the final comparison.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    {
        CloudTestClient client(service.service().serviceAddress());
        ASSERT_TRUE(client.registerUser(QStringLiteral("ann"), QStringLiteral("pw")));
        ASSERT_TRUE(client.registerUser(QStringLiteral("bob"), QStringLiteral("pw2")));
        ASSERT_GT(client.login(QStringLiteral("ann"), QStringLiteral("pw"), &ann), 0);
        ASSERT_GT(client.login(QStringLiteral("bob"), QStringLiteral("pw2"), &bob), 0);
        project = service.service().store().addProject(ann, QStringLiteral("song"));
        ASSERT_TRUE(service.service().store().addMember(project, bob));
        path = QStringLiteral("u%1_ann/projects/p%2_song/audio/bob/take.wav").arg(ann).arg(project);
        // Bob uploads into his own media folder of ann's project, so the grant names bob first and
        // ann, the owner, second.
        const CloudTestReply put = client.put(service.service().grantStorage(bob, ann, path, true, content.size()), content);
        ASSERT_EQ(put.error, QNetworkReply::NoError) << put.errorString.toStdString();
    }
    service.stop();
    // An upload cut short by the stop left a blob behind.
    const QString stray = QDir(service.stateDir()).filePath(QStringLiteral("blobs/0123456789abcdef.part"));
    {
        // Written while the service is down, so it is the next start that has to remove the
        // leftover.
        QFile file(stray);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }

    ASSERT_TRUE(service.start());
    EXPECT_FALSE(QFile::exists(stray));
    CloudTestClient client(service.service().serviceAddress());
    qint64 id = 0;
    const qint64 session = client.login(QStringLiteral("bob"), QStringLiteral("pw2"), &id);
    ASSERT_GT(session, 0);
    EXPECT_EQ(id, bob);
    // login() gives 0 when refused: the restart must not loosen the password check.
    EXPECT_EQ(client.login(QStringLiteral("ann"), QStringLiteral("wrong")), 0);
    EXPECT_EQ(client.call(kProjectExists, {QString::number(project)}, session)
                  .tagElement(CloudTestClient::tag(kProjectExists)).firstChildElement(QStringLiteral("success")).text(),
              QStringLiteral("true"));
    const CloudTestReply quota = client.call(kQuota, {QString::number(ann)}, session);
    const QDomElement values = quota.tagElement(CloudTestClient::tag(kQuota)).firstChildElement(QStringLiteral("success"))
                                   .firstChildElement(QStringLiteral("quota"));
    // Total minus remaining storage is what is used: the 70000 bytes of the take, charged to ann
    // although bob uploaded it.
    EXPECT_EQ(values.firstChildElement(QStringLiteral("storage")).text().toLongLong()
                  - values.firstChildElement(QStringLiteral("remainstorage")).text().toLongLong(),
              content.size());
    const CloudTestReply get = client.get(service.service().grantStorage(bob, ann, path, false, 0));
    EXPECT_EQ(get.body, content);
}
