#pragma once

#include "host/hostapi/ihostpath.h"
#include "simhost/simobject.h"

#include <QStringList>

namespace SimHost {

// A file location made by the host's services on request.
class SimPath : public SimObject, public Tarvik::IHostPath
{
public:
    // refused: texts whose setPath fails (not held; may be null).
    explicit SimPath(SimLog* log, const QString& path = QString(), const QStringList* refused = nullptr);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult getPath(char16_t* path, std::int32_t capacity) override;
    Tarvik::tresult setPath(const char16_t* path, std::int32_t flag) override;

    QString path() const { return m_path; }
    // The text of a path object this host made; empty for any other.
    static QString pathOf(Tarvik::IHostPath* path);

private:
    ~SimPath() override = default;

    QString m_path;
    const QStringList* m_refused = nullptr;
};

} // namespace SimHost
