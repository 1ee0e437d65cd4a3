#pragma once

#include "views/zutableitem.h"

class ZuTableModel;

// One row of the project list. It keeps the key of its record: the cloud
// project id, and the document path of a local record, so actions reach
// that record even when another project has the same name.
class CovaPojectTableItem : public ZuTableItem
{
    Q_OBJECT

public:
    explicit CovaPojectTableItem(ZuTableModel* model);

    qint64 projectId() const { return m_projectId; }
    void setProjectId(qint64 id) { m_projectId = id; }
    // Empty for a cloud record.
    QString documentPath() const { return m_documentPath; }
    void setDocumentPath(const QString& path) { m_documentPath = path; }

private:
    qint64 m_projectId = 0;
    QString m_documentPath;
};
