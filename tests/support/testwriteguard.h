#pragma once

#include <QString>

namespace orvanta::test {

// Keeps a file or folder from being changed for as long as the guard lives:
// for ordinary users the folder becomes read-only; for root, whom
// permissions don't stop, the target (the folder itself or a file in it)
// gets the immutable flag. active() says whether that worked here.
class WriteGuard
{
public:
    WriteGuard(const QString& folder, const QString& target);
    ~WriteGuard();

    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

    bool active() const { return m_active; }

private:
    bool setImmutable(bool on);

    QString m_folder;
    QString m_target;
    bool m_active = false;
    bool m_viaMode = false;
};

} // namespace orvanta::test
