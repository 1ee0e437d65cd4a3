/*
 * Holds a path text that the module reads and replaces, with an optional list of texts to turn
 * down.
 */
#include "simhost/simpath.h"

namespace SimHost {

namespace {

const QString kPathInterface = QStringLiteral("IHostPath");

} // namespace

SimPath::SimPath(SimLog* log, const QString& path, const QStringList* refused)
    : SimObject(log, QStringLiteral("path")), m_path(path), m_refused(refused)
{
    answer(Tarvik::IHostPath::iid, static_cast<Tarvik::IHostPath*>(this));
}

Tarvik::tresult SimPath::getPath(char16_t* path, std::int32_t capacity)
{
    logCall(kPathInterface, QStringLiteral("getPath"), QString::number(capacity));
    return writeText(m_path, path, capacity);
}

Tarvik::tresult SimPath::setPath(const char16_t* path, std::int32_t flag)
{
    const QString text = path ? QString::fromUtf16(path) : QString();
    logCall(kPathInterface, QStringLiteral("setPath"), QStringLiteral("%1 %2").arg(text).arg(flag));
    if (!path || text.isEmpty())
        return Tarvik::kInvalidArgument;
    // The list is read through the pointer at each call, so it must outlive this object. A refused
    // text, like a null or empty one, leaves the old path in place.
    if (m_refused && m_refused->contains(text))
        return Tarvik::kResultFalse;
    m_path = text;
    return Tarvik::kResultOk;
}

QString SimPath::pathOf(Tarvik::IHostPath* path)
{
    // The cast also gives null for a null path, which then yields the empty text.
    if (auto* own = dynamic_cast<SimPath*>(path))
        return own->m_path;
    return QString();
}

} // namespace SimHost
