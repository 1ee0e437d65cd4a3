#pragma once

#include "cova/shell/covadialogview.h"

#include <QList>

class QLabel;
class ZuMediaProjectBuddy;
class ZuNetValidator;
class ZuQLineEdit;

// The "Find User" dialog of the friends tab: a keyword of more than three
// characters searches the service's users; the tab learns when a search
// starts and when its results are there.
class CovaFriendSearchView : public CovaDialogView
{
    Q_OBJECT

public:
    static constexpr int kMaxKeywordLength = 38;
    // Keywords must be longer than this.
    static constexpr int kMinKeywordLength = 3;

    // The client is not owned and may be null.
    CovaFriendSearchView(QWidget* parent, ZuMediaProjectClient* client);
    ~CovaFriendSearchView() override;

    // Searches the keyword; nothing for a short one or without a client.
    void actionTriggered() override;
    // True when the last search found someone.
    bool hasResults() const { return !m_results.isEmpty(); }
    // The last search's users; the client's records.
    const QList<ZuMediaProjectBuddy*>& results() const { return m_results; }

    ZuQLineEdit* keywordEdit() const { return m_keywordEdit; }
    QLabel* nothingFoundLabel() const { return m_nothingFound; }

signals:
    void searchCancelled();
    void searchPressed();
    void searchWillPress();

public slots:
    void usernameTextChanged(const QString& text);
    // The keyword's return key.
    void passwordEditingFinished();

protected:
    // A left click outside the box cancels; other clicks do nothing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<ZuMediaProjectBuddy*> m_results;
    ZuQLineEdit* m_keywordEdit = nullptr;
    QLabel* m_nothingFound = nullptr;
    ZuNetValidator* m_validator = nullptr;
};
