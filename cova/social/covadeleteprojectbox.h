#pragma once

#include <QString>

class QWidget;

// Asks whether to delete the cloud project of that name for good, in the
// warning box of the project views; true when the answer was Yes.
bool confirmCloudProjectDelete(QWidget* anchor, const QString& projectName);
