#pragma once

#include <QStringList>

// The open project's save when the program or the plug-in ends: locally,
// without a question and without a box. What a box would have said (the
// save's failure and its reason) is handed back for another way out.
class CovaEndingSave
{
public:
    // True when the open project holds nothing unsaved afterwards (or none
    // is open); failures gets the texts of the boxes held back.
    static bool saveOpenProject(QStringList* failures = nullptr);
};
