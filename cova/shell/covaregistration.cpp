/*
 * Builds the entry fields of the account pages, judges whether the entries suffice and hands a new
 * account to the client. It keeps no state: each function works only on its arguments.
 * registerUser does not validate anything itself, so a page has to run canCreate and
 * checkRepetitions first.
 */
#include "cova/shell/covaregistration.h"

#include "cloud/zumediaprojectclient.h"
#include "controls/zuqlineedit.h"
#include "framework/zuutilities.h"

#include <QMessageBox>

namespace {

const QString kRegistrationStorage = QStringLiteral("AWS");
const QString kRegistrationFontFamily = QStringLiteral("PT sans");
const QString kRegistrationFieldStyle = QStringLiteral(
    "QLineEdit { background: rgba(0, 0, 0, 100); selection-background-color: rgb(0, 0, 0); color: #FFFFFF; }");
constexpr int kRegistrationFontPixels = 16;
constexpr int kRegistrationFieldMaxLength = 40;

} // namespace

ZuQLineEdit* CovaRegistration::createField(QWidget* parent, const QString& placeholder, const QSize& size)
{
    QFont font;
    font.setPixelSize(kRegistrationFontPixels);
    font.setFamily(kRegistrationFontFamily);
    auto* field = new ZuQLineEdit(parent);
    field->setFont(font);
    field->setFixedSize(size);
    // QLineEdit cuts typed or pasted text at this limit, so no entry from such a field is longer
    // than 40 characters.
    field->setMaxLength(kRegistrationFieldMaxLength);
    field->setStyleSheet(kRegistrationFieldStyle);
    field->setPlaceholderText(placeholder);
    return field;
}

// Comparisons are exact: case counts and blanks are not trimmed. "a@b" fails with its 3
// characters, "a@bc" passes.
bool CovaRegistration::canCreate(const QString& name, const QString& password, const QString& repassword,
                                 const QString& email, const QString& reemail)
{
    return name.size() >= kMinimumLength && password.size() >= kMinimumLength && repassword == password &&
           email.size() >= kMinimumEmailLength && email.contains(QLatin1Char('@')) && reemail == email;
}

// The passwords are compared first, so when both pairs differ only the password message appears.
bool CovaRegistration::checkRepetitions(QWidget* parent, const QString& title, const QString& password,
                                        const QString& repassword, const QString& email, const QString& reemail)
{
    QString problem;
    if (password != repassword)
        problem = tr("Password does not match.");
    else if (email != reemail)
        problem = tr("E-mail address does not match.");
    if (problem.isEmpty())
        return true;
    showMessageBox(QMessageBox::Information, parent, title, problem, QMessageBox::Ok);
    return false;
}

// False without a client, and in that case nothing is reported; otherwise the result is the
// client's own.
bool CovaRegistration::registerUser(ZuMediaProjectClient* client, const QString& name, const QString& password,
                                    const QString& email, const QString& talents)
{
    if (!client)
        return false;
    ZuMediaProjectClient::RegisterInfo info;
    info.userName = name;
    info.password = password;
    info.email = email;
    info.talents = talents;
    info.cloudService = kRegistrationStorage;
    return client->registerUser(info);
}
