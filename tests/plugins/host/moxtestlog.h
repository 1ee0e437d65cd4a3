#pragma once

#include <QString>
#include <QStringList>

// The call log the test modules write: a fresh file that this object names
// to them (through the environment) for its lifetime.
namespace orvanta::test {

class MoxTestLog
{
public:
    // A new empty file in the test's temporary home.
    MoxTestLog();
    // The modules stop logging.
    ~MoxTestLog();
    MoxTestLog(const MoxTestLog&) = delete;
    MoxTestLog& operator=(const MoxTestLog&) = delete;

    QString path() const { return m_path; }
    // Every line so far.
    QStringList lines() const;
    // A mark, and the lines written after it.
    int mark() const { return lines().size(); }
    QStringList since(int mark) const;
    // Whether a line after the mark is the text or starts with it and a space.
    bool contains(const QString& call, int mark = 0) const;

private:
    QString m_path;
};

} // namespace orvanta::test
