// A second cloud client in a process of its own, driven line by line on
// standard input; each command's answer lines end with "end". Two clients
// in one process would share the process-wide project handler and settings.
// The first argument, when given, is the folder for its settings and caches
// (a temporary one otherwise), so a peer started again finds them.
//
//   login <address> <port> <name>      registers (when new) and logs in; "id <n>"
//   poll                               one notification poll; "message <type> <from> <text>" each
//   answer                             sends the poll's request (acknowledging, as towards the
//                                      local service) and dies with the answer unread
//   die                                dies at once, without logging out
//   inbox                              "inbox <id> <type> <text>" for each received message
//   act <type> <receiver> [text]       handleMessage of a new message; "result <0|1>"
//   buddies                            "buddy <id> <love12> <love21> <online> <name>" each
//   online <id>                        "online <0|1>"
//   chats                              "chat <id> <name>" each
//   line <chat> <text>                 "result <0|1>"
//   entries <chat>                     "entry <text>" each
//   limit <bytes>|off                  files of this process grow to that size and no further
//   cache                              "cache <bytes> <messages>" of the local inbox cache
//   notices                            "notice <type> <text>" of each user message so far
//   logout | quit
#include "cloud/zumediaprojectbuddy.h"
#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetchat.h"
#include "cloud/zunetmessage.h"
#include "cloud/zunetmessages.h"
#include "support/testfilesizelimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kTimeoutMs = 60000;
constexpr char kPassword[] = "secret1";
constexpr int kRequestPoll = 6;

void say(const QString& line)
{
    std::cout << line.toStdString() << '\n';
}

// The words from the index on, as one text.
QString rest(const QStringList& words, int from)
{
    return words.mid(from).join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    const QString home = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (home.isEmpty() || !QDir().mkpath(home))
        return 1;
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));

    std::unique_ptr<ZuMediaProjectClient> client;
    // The program is the peer's alone: a limit meets no other test.
    std::unique_ptr<orvanta::test::FileSizeLimit> limit;
    QStringList notices;
    std::string input;
    while (std::getline(std::cin, input)) {
        const QStringList words = QString::fromStdString(input).split(QLatin1Char(' '));
        const QString command = words.value(0);
        if (command == QLatin1String("quit"))
            break;
        if (command == QLatin1String("login")) {
            client = std::make_unique<ZuMediaProjectClient>(nullptr, QStringList{words.value(1)},
                                                            words.value(2).toInt(), QStringLiteral("cova"));
            client->setTimeout(kTimeoutMs);
            // Polls run on command only, so their lines belong to "poll".
            client->killTimer(client->pollTimerId());
            QObject::connect(client.get(), &ZuMediaProjectClient::newUserMessage, [&notices](const QString& text, int type) {
                notices.append(QStringLiteral("notice %1 %2").arg(type).arg(text));
            });
            // The store keeps the messages; the receiver only looks.
            QObject::connect(client.get(), &ZuMediaProjectClient::messageReceived, [](ZuNetMessage* message) {
                say(QStringLiteral("message %1 %2 %3").arg(message->m_type).arg(message->m_senderId).arg(message->text()));
            });
            ZuMediaProjectClient::RegisterInfo info;
            info.userName = words.value(3);
            info.password = QLatin1String(kPassword);
            info.email = info.userName + QStringLiteral("@example.org");
            info.cloudService = QStringLiteral("AWS");
            client->registerUser(info);
            if (client->login(info.userName, info.password))
                say(QStringLiteral("id %1").arg(client->userId()));
        } else if (!client) {
            say(QStringLiteral("no client"));
        } else if (command == QLatin1String("poll")) {
            // The poll skips while a request runs: the store's copies go first.
            static_cast<QObject*>(client.get())->findChild<ZuNetMessages*>()->flushUploads();
            QTimerEvent event(client->pollTimerId());
            client->timerEvent(&event);
        } else if (command == QLatin1String("answer")) {
            // Killed between the poll's answer and its cache: nothing is stored.
            auto* store = static_cast<QObject*>(client.get())->findChild<ZuNetMessages*>();
            store->flushUploads();
            client->call(kRequestPoll, QStringLiteral("<ack>%1</ack>").arg(store->acknowledgedId()), false);
            std::_Exit(0);
        } else if (command == QLatin1String("die")) {
            std::_Exit(0);
        } else if (command == QLatin1String("inbox")) {
            for (ZuNetMessage* message : client->receivedMessages())
                say(QStringLiteral("inbox %1 %2 %3").arg(message->m_id).arg(message->m_type).arg(message->text()));
        } else if (command == QLatin1String("act")) {
            auto* message = new ZuNetMessage(words.value(1).toInt(), client->userId(), rest(words, 3),
                                             words.value(2).toULongLong(), 0);
            say(QStringLiteral("result %1").arg(client->handleMessage(message, true) ? 1 : 0));
        } else if (command == QLatin1String("buddies")) {
            for (ZuMediaProjectBuddy* buddy : client->buddies()) {
                say(QStringLiteral("buddy %1 %2 %3 %4 %5")
                        .arg(buddy->m_id)
                        .arg(buddy->m_love12)
                        .arg(buddy->m_love21)
                        .arg(buddy->m_online ? 1 : 0)
                        .arg(buddy->m_name));
            }
        } else if (command == QLatin1String("online")) {
            say(QStringLiteral("online %1").arg(client->isUserOnline(words.value(1).toULongLong()) ? 1 : 0));
        } else if (command == QLatin1String("chats")) {
            for (ZuNetChat* chat : client->chats())
                say(QStringLiteral("chat %1 %2").arg(chat->m_chatId).arg(chat->m_name));
        } else if (command == QLatin1String("line")) {
            const bool posted = client->postChatLine(words.value(1).toULongLong(), rest(words, 2));
            say(QStringLiteral("result %1").arg(posted ? 1 : 0));
        } else if (command == QLatin1String("entries")) {
            for (const QString& entry : client->chatEntries(words.value(1).toULongLong(), 100))
                say(QStringLiteral("entry %1").arg(entry));
        } else if (command == QLatin1String("limit")) {
            limit.reset();
            if (words.value(1) != QLatin1String("off"))
                limit = std::make_unique<orvanta::test::FileSizeLimit>(words.value(1).toULongLong());
            say(!limit || limit->active() ? QStringLiteral("limited") : QStringLiteral("no limit"));
        } else if (command == QLatin1String("cache")) {
            QFile file(client->localInboxFile());
            QList<ZuNetMessage*> cached;
            if (file.open(QIODevice::ReadOnly))
                ZuNetMessages::readCache(file.readAll(), &cached);
            say(QStringLiteral("cache %1 %2").arg(file.size()).arg(cached.size()));
            qDeleteAll(cached);
        } else if (command == QLatin1String("notices")) {
            for (const QString& notice : qAsConst(notices))
                say(notice);
        } else if (command == QLatin1String("logout")) {
            client->logout();
        }
        // Queued work of the client (busy mirror, deferred deletes) runs between commands.
        QCoreApplication::processEvents();
        say(QStringLiteral("end"));
        std::cout.flush();
    }
    client.reset();
    return 0;
}
