#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Asks whether to delete the cloud project of that name for good, in the
// warning box of the project views, naming the kept copies in its local
// folder and the media files they use, which stay (as keptFilesIn lists
// them); true when the answer was Yes.
bool confirmCloudProjectDelete(QWidget* anchor, const QString& projectName, const QStringList& keptFiles);
