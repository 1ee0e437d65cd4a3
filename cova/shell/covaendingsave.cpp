#include "cova/shell/covaendingsave.h"

#include "framework/zuboxresponder.h"
#include "media/zumediaprojecthandler.h"

#include <QMessageBox>

namespace {

// The answer that changes nothing: the box's own dismissal.
int quietButton(int buttons)
{
    for (const int button : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close})
        if (buttons & button)
            return button;
    return QMessageBox::NoButton;
}

} // namespace

bool CovaEndingSave::saveOpenProject(QStringList* failures)
{
    ZuMediaProjectHandler* handler = ZuMediaProjectHandler::instance();
    if (!handler || !handler->currentProject())
        return true;
    // Every box of the save answers itself; the one installed before
    // (a test's) comes back afterwards.
    const ZuBoxResponder::Handler previous = ZuBoxResponder::handler();
    QStringList held;
    ZuBoxResponder::setHandler([&held](const ZuBoxRequest& request) {
        held.append(request.text);
        ZuBoxAnswer answer;
        answer.button = quietButton(request.buttons);
        return answer;
    });
    const bool saved = handler->saveProject(true, true);
    ZuBoxResponder::setHandler(previous);
    if (failures)
        *failures += held;
    return saved;
}
