/*
 * Adds an account or, when the name is already taken, gives that account a new password read from
 * the input. The name, the address and the password are all checked before the store is opened, so
 * input refused at that stage never touches the state folder. The password then goes on as a
 * digest, either to setPassword() for a known name or to addUser() for a new one. Each way out
 * sets the message, and the exit code tells refused input from a store that failed.
 */
#include "cloudaccounttool.h"

#include "cloudaccounthandlers.h"
#include "cloudservice.h"
#include "cloudstore.h"

#include <QCryptographicHash>
#include <QIODevice>

namespace {

// The characters the client's password field removes, and the most it
// takes: a longer password could never be typed on the log-in page.
constexpr char kPasswordForbidden[] = "\\$&#><?!/;%@~|\"'{}[]+=*";
constexpr int kMaxPasswordLength = 40;
// Counted in bytes and well above what 40 characters need in UTF-8, so an overlong password is
// still seen as too long and not cut down to one that passes.
constexpr int kMaxPasswordLine = 4096;
const QString kDefaultEmailDomain = QStringLiteral("@localhost.localdomain");

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;

// As the client sends it: the hexadecimal MD5 of the UTF-8 text.
QString passwordDigest(const QString& password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString readPassword(QIODevice* input)
{
    // No input gives an empty password, which passwordProblem() then refuses.
    if (!input)
        return QString();
    QByteArray line = input->readLine(kMaxPasswordLine);
    // Strips the line end in either style: "abc\r\n" becomes "abc". A "\r" left behind would be
    // refused as a control character. Spaces stay, as part of the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Refusal of a password the client's password field would change, or of an
// empty one; empty when it is fine.
QString passwordProblem(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("the password is empty");
    // size() counts UTF-16 units, so a character outside the basic plane counts as two of the 40.
    if (password.size() > kMaxPasswordLength)
        return QStringLiteral("the password is longer than the log-in page takes (%1 characters)")
            .arg(kMaxPasswordLength);
    const QString forbidden = QString::fromLatin1(kPasswordForbidden);
    for (const QChar c : password) {
        if (forbidden.contains(c))
            return QStringLiteral("the password holds \"%1\", which the log-in page does not take").arg(c);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("the password holds a control character");
    }
    return QString();
}

} // namespace

int CloudAccountTool::addUser(const CloudServiceConfig& config, const QString& name, const QString& email,
                              QIODevice* input, QString* message)
{
    if (!CloudAccountHandlers::isValidName(name)) {
        *message = QStringLiteral("the name \"%1\" is refused: 3 to 30 lower-case characters, without "
                                  "spaces or any of \\$&#><?!/;%@~|\"'{}[]+=*:")
                       .arg(name);
        return kExitRefused;
    }
    const QString address = email.isEmpty() ? name + kDefaultEmailDomain : email;
    if (!CloudAccountHandlers::isValidEmail(address)) {
        *message = QStringLiteral("the e-mail address \"%1\" is refused").arg(address);
        return kExitRefused;
    }
    const QString password = readPassword(input);
    const QString problem = passwordProblem(password);
    if (!problem.isEmpty()) {
        *message = problem;
        return kExitRefused;
    }

    CloudStore store(config.storeOptions());
    QString error;
    if (!store.open(&error)) {
        *message = error;
        return kExitFailed;
    }
    const QString digest = passwordDigest(password);
    CloudUser existing;
    // For a known name just the id and the digest are passed on; the address is not used on this
    // path.
    if (store.userByName(name, &existing)) {
        const bool changed = store.setPassword(existing.id, digest);
        *message = changed ? QStringLiteral("%1 has a new password").arg(name)
                           : QStringLiteral("the password of %1 could not be changed").arg(name);
        return changed ? kExitOk : kExitFailed;
    }
    CloudUser user;
    user.name = name;
    user.email = address;
    // value(0) gives an empty string when no storage is configured, where indexing would be out of
    // range.
    user.vendor = config.storageNames.value(0);
    user.account = CloudAccountHandlers::newAccountKind();
    qint64 id = 0;
    switch (store.addUser(user, digest, &id)) {
    case CloudStore::Status::Ok:
        *message = QStringLiteral("%1 added").arg(name);
        return kExitOk;
    case CloudStore::Status::EmailTaken:
        *message = QStringLiteral("another account has the e-mail address \"%1\"").arg(address);
        return kExitRefused;
    // The lookup above found no such name, so a name clash at this point counts as a failure of
    // the store and not as refused input.
    case CloudStore::Status::NameTaken:
    case CloudStore::Status::Failed:
        break;
    }
    *message = QStringLiteral("%1 could not be added").arg(name);
    return kExitFailed;
}
