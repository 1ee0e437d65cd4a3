#pragma once

#include <QDomElement>
#include <QString>
#include <QVector>

// The attributes of one element of a node document as a flat list in
// document order. The streaming reader and writer bind such lists to the
// elements they hand to the node classes, so the typed attribute operations
// on those elements read and write the list instead of the DOM.
class ZuNodeAttributes
{
public:
    // Sets the attribute, keeping its place when it exists.
    void set(const QString& name, const QString& value);
    // Appends an attribute the list does not hold yet; the hash is qHash(name).
    void append(const QString& name, const QString& value, uint nameHash);
    // The attribute's text, or null when absent.
    const QString* find(const QString& name) const;
    void clear();

    int size() const { return m_names.size(); }
    const QString& name(int i) const { return m_names.at(i); }
    const QString& value(int i) const { return m_values.at(i); }

    // The list bound to the element on this thread, or null.
    static ZuNodeAttributes* boundTo(const QDomElement& element);

    // Binds a list to an element for its own lifetime; bindings nest.
    class Binding
    {
    public:
        Binding(const QDomElement& element, ZuNodeAttributes* attributes);
        ~Binding();

        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        Binding* m_previous;
        QDomElement m_element;
        ZuNodeAttributes* m_attributes;

        friend class ZuNodeAttributes;
    };

private:
    int indexOf(const QString& name, uint hash) const;

    QVector<QString> m_names;
    QVector<QString> m_values;
    QVector<uint> m_hashes;
    // Where the next lookup starts: readers ask in the order writers wrote.
    mutable int m_cursor = 0;
};
