#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// The node interface: the common node properties and the typed attribute
// operations through which every node class writes and reads its own XML.
class ZuNodeBase
{
public:
    // Takes the next id of the process-wide node id counter.
    ZuNodeBase();
    virtual ~ZuNodeBase();

    ZuNodeBase(const ZuNodeBase&) = delete;
    ZuNodeBase& operator=(const ZuNodeBase&) = delete;

    // Common properties.
    virtual int nodeId() const;
    virtual void setVersion(const QString& version);
    virtual QString version() const;
    virtual void setName(const QString& name);
    virtual QString nodeName() const;
    virtual void setOwner(const QString& owner);
    virtual QString owner() const;
    virtual void setIndex(int index);
    virtual int index() const;
    virtual bool selected() const;
    virtual void setSelected(bool selected);
    virtual void setOwnerId(quint64 ownerId);
    virtual quint64 ownerId() const;

    // Writing: the class's own attributes, and one typed attribute each.
    virtual bool writeProperties(QDomElement& element, QDomElement& properties) = 0;
    virtual void writeLongLongAttribute(QDomElement& element, const QString& name, qint64 value) = 0;
    virtual void writeIntAttribute(QDomElement& element, const QString& name, int value) = 0;
    // decimals above 0: fixed notation; 0: 6 significant digits;
    // kExactDecimals: the shortest text that reads back as the same double.
    virtual void writeDoubleAttribute(QDomElement& element, const QString& name, double value,
                                      int decimals = 0) = 0;
    virtual void writeStringAttribute(QDomElement& element, const QString& name,
                                      const QString& value) = 0;

    // Reading: the class's own attributes, and one typed attribute each.
    // A missing attribute yields the default as the writer would print it.
    // Documents read from text hand each node an element that is reused
    // for the next one: a class copies what it needs during the call.
    virtual bool readProperties(const QDomElement& element, const QDomElement& properties) = 0;
    virtual qint64 readLongLongAttribute(const QDomElement& element, const QString& name,
                                         qint64 defaultValue) const = 0;
    virtual int readIntAttribute(const QDomElement& element, const QString& name,
                                 int defaultValue) const = 0;
    virtual double readDoubleAttribute(const QDomElement& element, const QString& name,
                                       double defaultValue) const = 0;
    virtual QString readStringAttribute(const QDomElement& element, const QString& name,
                                        const QString& defaultValue) const = 0;

    // Documents; both null here.
    virtual QDomDocument createDocument(const QString& documentType);
    virtual QDomDocument document();

    // The process-wide node id counter: the id the next node gets.
    static int nextNodeId();
    static void setNextNodeId(int id);

    // Decimals value of writeDoubleAttribute for times and other values that
    // must read back exactly.
    static constexpr int kExactDecimals = -1;

protected:
    // Sets the id read from a document.
    void setNodeId(int id);
    // Moves the counter past an id met in a document or copy, never back,
    // so later nodes do not repeat it.
    static void advanceNextNodeIdPast(int id);

private:
    QString m_version;
    QString m_nodeName;
    QString m_owner;
    quint64 m_ownerId = 0;
    int m_index = 0;
    int m_nodeId = 0;
    bool m_selected = false;
};
