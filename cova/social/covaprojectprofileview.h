#pragma once

#include "cova/shell/covametaview.h"

class ZuMediaProjectProperties;

// The name, the owner and the "style" profile value of the cloud project
// selected in the project list; the owner edits the style.
class CovaProjectProfileView : public CovaMetaView
{
    Q_OBJECT

public:
    CovaProjectProfileView(QWidget* parent, ZuMediaProjectClient* client, quint64 projectId);

    quint64 projectId() const { return m_projectId; }

    QString metaSource() override;

public slots:
    // Shows the record's project, none for null, and rebuilds.
    void projectPropertiesChanged(ZuMediaProjectProperties* projectProperties);

protected:
    void createFields() override;
    void storeMetaText(const QString& text) override;
    bool canEditMeta() override;

private:
    quint64 m_projectId = 0;
};
