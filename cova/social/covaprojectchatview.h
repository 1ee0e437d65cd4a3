#pragma once

#include "cova/social/covamessagesbaseview.h"

#include <limits>

// The comment chat of one cloud project: the project's received chat lines
// and notices, and the user's own lines until the service hands them back
// (refused ones marked); a typed line goes to every member.
class CovaProjectChatView : public CovaMessagesBaseView
{
    Q_OBJECT

public:
    // Shown while no project is.
    static constexpr quint64 kNoProject = std::numeric_limits<quint64>::max();

    // Client and centre are not owned.
    CovaProjectChatView(QWidget* parent, ZuMediaProjectClient* client, CovaMessageCenter* messageCenter, int width,
                        int height);

    // Rebuilds the bubbles from the project's messages.
    void setProjectId(quint64 projectId);
    quint64 projectId() const { return m_projectId; }

    // A comment on the project; null without a client or a project.
    ZuNetMessage* createMessage(const QString& text) override;
    QList<ZuNetMessage*> messages() override;
    // Messages of the project shown.
    bool concerns(const ZuNetMessage* message) const override;

private:
    quint64 m_projectId = kNoProject;
};
