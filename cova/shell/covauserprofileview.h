#pragma once

#include "cova/shell/covametaview.h"

class ZuMediaProjectBuddy;

// The profile of one user as caption and field pairs; the logged-in user
// edits their own, other profiles show disabled.
class CovaUserProfileView : public CovaMetaView
{
    Q_OBJECT

public:
    CovaUserProfileView(QWidget* parent, ZuMediaProjectClient* client, quint64 userId);

    quint64 userId() const { return m_userId; }
    // Shows that user (0: nobody) and rebuilds.
    void setUserId(quint64 userId);

    QString metaSource() override;

public slots:
    // Shows the record's user, nobody for null.
    void buddyChanged(ZuMediaProjectBuddy* buddy);

protected:
    bool canEditMeta() override;
    void storeMetaText(const QString& text) override;
    void createFields() override;

private:
    quint64 m_userId = 0;
};
