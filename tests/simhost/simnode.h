#pragma once

#include "host/hostapi/ihostchoicelist.h"
#include "host/hostapi/ihostobject.h"
#include "host/hostapi/ihostvalue.h"
#include "simhost/simobject.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace SimHost {

class SimAttributeList;

// A host object of the simulated project: type, title, integer value, text,
// members by name, ordered children, named parameters and a choice list,
// with attributes and a pending change code behind its main interface, and
// the same node as a value of the host's object tree, whose choices are
// its choice list.
class SimNode : public SimObject,
                public Tarvik::IHostObject,
                public Tarvik::IHostValue,
                public Tarvik::IHostChoiceList
{
public:
    SimNode(SimLog* log, const QByteArray& type, const QString& title);

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    // IHostObject; the name is the title.
    Tarvik::tresult isType(Tarvik::FIDString type) override;
    std::int32_t pendingChange() override;
    Tarvik::tresult setAttribute(Tarvik::AttrID key, const Tarvik::FVariant& value, std::int32_t flag) override;
    Tarvik::tresult getAttribute(Tarvik::AttrID key, Tarvik::FVariant& value) override;
    const char16_t* name() override;
    Tarvik::tresult setName(Tarvik::FUnknown* context, const char16_t* name, std::int32_t flag) override;
    Tarvik::IHostChildEnumerator* children() override;

    // IHostValue; every call is logged.
    Tarvik::FIDString typeName() override;
    const char16_t* displayTitle() override;
    std::int64_t integerValue() override;
    Tarvik::tresult setIntegerValue(std::int64_t value) override;
    Tarvik::tresult getText(char16_t* buffer, std::int32_t capacity, std::int32_t& number) override;
    Tarvik::IHostValue* findMember(Tarvik::FIDString name) override;
    Tarvik::tresult reserved10() override;
    std::int32_t countChildren() override;
    Tarvik::IHostValue* childAtIndex(std::int32_t index) override;
    double getValue() override;
    Tarvik::tresult setValue(double value, bool flag, std::int32_t extra) override;
    float getFloatValue() override;
    Tarvik::tresult setFloatValue(float value, bool flag) override;
    void passAction(std::int32_t code) override;
    bool passQuery(std::int32_t code) override;

    // IHostChoiceList: the choices; a choice's value is its index. With
    // choices, getText gives the chosen one's text and setValue chooses.
    std::int32_t countChoices() override;
    const char16_t* choiceText(std::int32_t index) override;
    double choiceValue(std::int32_t index) override;

    // The parameter values behind the two value pairs and the answer of the
    // pass-through query, set by the test without a log entry.
    void setRealValue(double value) { m_real = value; }
    double realValue() const { return m_real; }
    void setSingleValue(float value) { m_single = value; }
    float singleValue() const { return m_single; }
    void setQueryAnswer(bool answer) { m_queryAnswer = answer; }

    // The node as the module sees it first (its FUnknown identity).
    Tarvik::FUnknown* unknown() { return static_cast<Tarvik::IHostObject*>(this); }

    QByteArray type() const { return m_type; }
    void setType(const QByteArray& type) { m_type = type; }
    // Further types the node answers the type test with.
    void addType(const QByteArray& type) { m_moreTypes.append(type); }
    // The type, as long as the node lives.
    const char* typeText() const { return m_type.constData(); }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    std::int64_t value() const { return m_value; }
    void setValue(std::int64_t value) { m_value = value; }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    // Members: the node holds one reference to each; a lookup hands the
    // holder one of its own.
    void addMember(const QByteArray& name, SimNode* member); // takes the caller's reference
    SimNode* member(const QByteArray& name);
    // The members the node holds (no reference added).
    QList<SimNode*> members() const { return m_members.values(); }
    void removeMember(const QByteArray& name);
    // Children: owned by the node, handed out without a reference.
    SimNode* addChild(SimNode* child); // takes the caller's reference
    int childCount() const { return m_children.size(); }
    SimNode* childAt(int index) const;
    int indexOf(SimNode* child) const { return m_children.indexOf(child); }
    // Takes the child out; the caller gets the node's reference. False
    // when it is no child.
    bool takeChild(SimNode* child);
    // Inserts at the index (appends past the end); takes the caller's reference.
    void insertChild(int index, SimNode* child);

    void setParameter(const QByteArray& name, double value) { m_parameters.insert(name, value); }
    // False when the node has no parameter of that name.
    bool parameter(const QByteArray& name, double& value) const;

    void setChoices(const QStringList& choices);
    QStringList choices() const { return m_choices; }
    int choice() const { return m_choice; }
    // False and nothing changed for an index outside the list.
    bool setChoice(int index);

    // The change code behind pendingChange(); an edit adds bits, a flush
    // clears them.
    std::int32_t changeCode() const { return m_changeCode; }
    void setChangeCode(std::int32_t code) { m_changeCode = code; }

    SimAttributeList* attributes() const { return m_attributes; }
    // Replaces the attributes (takes the caller's reference).
    void setAttributes(SimAttributeList* attributes);

protected:
    ~SimNode() override;

private:
    QByteArray m_type;
    QVector<QByteArray> m_moreTypes;
    QString m_title;
    std::int64_t m_value = 0;
    QString m_text;
    QMap<QByteArray, SimNode*> m_members;
    QVector<SimNode*> m_children;
    QMap<QByteArray, double> m_parameters;
    QStringList m_choices;
    int m_choice = -1;
    std::int32_t m_changeCode = 0;
    SimAttributeList* m_attributes = nullptr;
    double m_real = 0.0;
    float m_single = 0.0f;
    bool m_queryAnswer = false;
};

} // namespace SimHost
