/*
 * Puts a yes-or-no question in rich text and turns the answer into a bool; the deletion itself is
 * left to the caller. The text grows in up to three parts: the question, the kept copies and the
 * media files they use. An empty file list leaves just the question.
 */
#include "cova/social/covadeleteprojectbox.h"

#include "cloud/zumediaprojectclient.h"
#include "framework/zuutilities.h"

#include <QCoreApplication>
#include <QMessageBox>

bool confirmCloudProjectDelete(QWidget* anchor, const QString& projectName, const QStringList& keptFiles)
{
    // The box shows markup of its own: the name and the paths are escaped.
    QString text =
        QCoreApplication::translate(
            "CovaDeleteProjectBox",
            "Do you want to permanently delete project '%1'? This will delete the entire project from the cloud, "
            "including <b>all</b> containing media files.<b>This operation cannot be undone!</b> Permanently "
            "delete project '%1'?")
            .arg(projectName.toHtmlEscaped());
    if (!keptFiles.isEmpty()) {
        QStringList copies;
        QStringList media;
        // The conditional yields a reference to one of the two lists, so each path lands in
        // exactly one of them and keeps its order there.
        for (const QString& path : keptFiles)
            (ZuMediaProjectClient::isKeptCopy(path) ? copies : media).append(path.toHtmlEscaped());
        text += QStringLiteral("<br><br>")
                + QCoreApplication::translate("CovaDeleteProjectBox",
                                              "These kept copies of saved work stay in its local folder:")
                + QStringLiteral("<br>") + copies.join(QStringLiteral("<br>"));
        if (!media.isEmpty())
            text += QStringLiteral("<br>")
                    + QCoreApplication::translate("CovaDeleteProjectBox", "So do the media files they use:")
                    + QStringLiteral("<br>") + media.join(QStringLiteral("<br>"));
    }
    // Any result other than Yes counts as a refusal.
    return showRichWarningMessage(anchor, QCoreApplication::translate("CovaDeleteProjectBox", "Delete Project"), text,
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
