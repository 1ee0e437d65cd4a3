/*
 * Keeps an element's attributes in three parallel vectors that grow and clear together, so one
 * index addresses name, value and hash alike. Bindings form a stack for each thread, linked
 * through m_previous, and boundTo walks it from the innermost outwards. Bindings must therefore
 * end in the reverse order of their creation, as scoped locals do.
 */
#include "framework/zunodeattributes.h"

#include <QHash>

namespace {
// Innermost binding of the calling thread.
thread_local ZuNodeAttributes::Binding* t_innermostBinding = nullptr;
} // namespace

void ZuNodeAttributes::set(const QString& name, const QString& value)
{
    const uint hash = qHash(name);
    const int i = indexOf(name, hash);
    if (i >= 0) {
        m_values[i] = value;
        return;
    }
    append(name, value, hash);
}

void ZuNodeAttributes::append(const QString& name, const QString& value, uint nameHash)
{
    m_names.append(name);
    m_values.append(value);
    m_hashes.append(nameHash);
}

const QString* ZuNodeAttributes::find(const QString& name) const
{
    const int count = m_names.size();
    if (count == 0)
        return nullptr;
    // The cursor stands just past the last hit, so names asked for in stored order cost one
    // comparison and no hashing. A miss leaves it where it was.
    if (m_cursor < count && m_names.at(m_cursor) == name)
        return &m_values.at(m_cursor++);
    const int i = indexOf(name, qHash(name));
    if (i < 0)
        return nullptr;
    m_cursor = i + 1;
    return &m_values.at(i);
}

void ZuNodeAttributes::clear()
{
    m_names.clear();
    m_values.clear();
    m_hashes.clear();
    m_cursor = 0;
}

int ZuNodeAttributes::indexOf(const QString& name, uint hash) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_hashes.at(i) == hash && m_names.at(i) == name)
            return i;
    }
    return -1;
}

ZuNodeAttributes* ZuNodeAttributes::boundTo(const QDomElement& element)
{
    for (Binding* b = t_innermostBinding; b; b = b->m_previous) {
        // QDomNode equality means the same underlying node, so copies of the handle match.
        if (b->m_element == element)
            return b->m_attributes;
    }
    return nullptr;
}

ZuNodeAttributes::Binding::Binding(const QDomElement& element, ZuNodeAttributes* attributes)
    : m_previous(t_innermostBinding), m_element(element), m_attributes(attributes)
{
    t_innermostBinding = this;
}

ZuNodeAttributes::Binding::~Binding()
{
    t_innermostBinding = m_previous;
}
