/*
 * Implements one reference-counted tree node that the module sees as object, value and choice list
 * over the same fields, so a change through one interface shows in the others. Calls from the
 * module are logged under the interface's name before they act; the helpers for members, children
 * and choices work on the same fields without a log entry. The node holds one reference to each
 * member and child, taken from whoever added it, and its destructor gives them back. Member
 * lookups add a reference for the receiver, while children go out borrowed.
 */
#include "simhost/simnode.h"

#include "host/hostapi/ihostchildenumerator.h"
#include "simhost/simattributelist.h"

namespace SimHost {

namespace {

const QString kMainInterface = QStringLiteral("IHostObject");

// Walks a node's children as they were when it was made; holds the node.
class ChildEnumerator : public SimObject, public Tarvik::IHostChildEnumerator
{
public:
    ChildEnumerator(SimLog* log, SimNode* node)
        : SimObject(log, node->objectName() + QStringLiteral(" children")), m_node(node)
    {
        // The cast picks the base whose address is stored, because query() hands the void pointer
        // out unchanged; a bare this would give the address of the whole object instead.
        answer(Tarvik::FUnknown::iid, static_cast<Tarvik::IHostChildEnumerator*>(this));
        // The walk may outlast the caller's hold on the node, so the enumerator keeps a reference
        // until its destructor.
        m_node->addRef();
    }

    Tarvik::tresult queryInterface(const Tarvik::TUID& iid, void** obj) override { return query(iid, obj); }
    std::int32_t addRef() override { return ref(); }
    std::int32_t release() override { return unref(); }

    Tarvik::tresult atEnd() override
    {
        logCall(QStringLiteral("IHostChildEnumerator"), QStringLiteral("atEnd"));
        // kResultOk means the end is reached: with two children and one already handed out, 1 < 2
        // gives kResultFalse.
        return m_next < m_node->childCount() ? Tarvik::kResultFalse : Tarvik::kResultOk;
    }

    Tarvik::tresult next(Tarvik::FUnknown** child) override
    {
        logCall(QStringLiteral("IHostChildEnumerator"), QStringLiteral("next"));
        if (!child)
            return Tarvik::kInvalidArgument;
        // The child goes out without an added reference. After the last one the caller gets null
        // and kResultFalse, and the position stays put, so further calls answer the same.
        SimNode* node = m_node->childAt(m_next);
        *child = node ? node->unknown() : nullptr;
        if (!node)
            return Tarvik::kResultFalse;
        ++m_next;
        return Tarvik::kResultOk;
    }

private:
    ~ChildEnumerator() override { m_node->release(); }

    SimNode* m_node;
    // Index of the child next() hands out, looked up in the node's current list on each call.
    int m_next = 0;
};

} // namespace

SimNode::SimNode(SimLog* log, const QByteArray& type, const QString& title)
    : SimObject(log, title), m_type(type), m_title(title), m_attributes(new SimAttributeList(log))
{
    // This entry must stay first: query() answers FUnknown with the first one, and unknown()
    // returns the same IHostObject pointer.
    answer(Tarvik::IHostObject::iid, static_cast<Tarvik::IHostObject*>(this));
    answer(Tarvik::IHostValue::iid, static_cast<Tarvik::IHostValue*>(this));
    answer(Tarvik::IHostChoiceList::iid, static_cast<Tarvik::IHostChoiceList*>(this));
}

// Only the node's own references are dropped, so a member or child that someone else still holds
// lives on.
SimNode::~SimNode()
{
    for (SimNode* member : m_members)
        member->release();
    for (SimNode* child : m_children)
        child->release();
    m_attributes->release();
}

Tarvik::tresult SimNode::isType(Tarvik::FIDString type)
{
    logCall(kMainInterface, QStringLiteral("isType"), QString::fromUtf8(type ? type : ""));
    if (!type)
        return Tarvik::kResultFalse;
    // Both comparisons are by exact content, case included; the main type and the added types
    // count alike.
    return m_type == type || m_moreTypes.contains(QByteArray(type)) ? Tarvik::kResultOk : Tarvik::kResultFalse;
}

std::int32_t SimNode::pendingChange()
{
    logCall(kMainInterface, QStringLiteral("pendingChange"));
    return m_changeCode;
}

Tarvik::tresult SimNode::setAttribute(Tarvik::AttrID key, const Tarvik::FVariant& value, std::int32_t flag)
{
    logCall(kMainInterface, QStringLiteral("setAttribute"),
            QStringLiteral("%1 %2").arg(QString::fromUtf8(key ? key : "")).arg(flag));
    return m_attributes->store(key, value);
}

Tarvik::tresult SimNode::getAttribute(Tarvik::AttrID key, Tarvik::FVariant& value)
{
    logCall(kMainInterface, QStringLiteral("getAttribute"), QString::fromUtf8(key ? key : ""));
    return m_attributes->load(key, value);
}

const char16_t* SimNode::name()
{
    logCall(kMainInterface, QStringLiteral("name"));
    // Points into the node's own title, so it holds only until the title changes or the node is
    // deleted.
    return reinterpret_cast<const char16_t*>(m_title.utf16());
}

// Renames the title only: log entries keep the object name given to the constructor. The text is
// converted before the null check so that a rejected call is logged too. An empty name is
// accepted; context and flag are just logged.
Tarvik::tresult SimNode::setName(Tarvik::FUnknown* context, const char16_t* name, std::int32_t flag)
{
    const QString title = name ? QString::fromUtf16(name) : QString();
    logCall(kMainInterface, QStringLiteral("setName"),
            QStringLiteral("%1 %2 %3").arg(context ? QStringLiteral("context") : QStringLiteral("null"), title).arg(flag));
    if (!name)
        return Tarvik::kInvalidArgument;
    m_title = title;
    return Tarvik::kResultOk;
}

Tarvik::IHostChildEnumerator* SimNode::children()
{
    logCall(kMainInterface, QStringLiteral("children"));
    // The new enumerator's initial reference belongs to the caller, who must release it.
    return new ChildEnumerator(log(), this);
}

void SimNode::addMember(const QByteArray& name, SimNode* member)
{
    // For a new name this inserts a null slot, so only a replaced member is released. Adding the
    // same node again works because it brings a second reference, of which one is dropped.
    SimNode*& slot = m_members[name];
    if (slot)
        slot->release();
    slot = member;
}

void SimNode::removeMember(const QByteArray& name)
{
    if (SimNode* member = m_members.take(name))
        member->release();
}

SimNode* SimNode::member(const QByteArray& name)
{
    SimNode* found = m_members.value(name);
    if (found)
        found->addRef();
    return found;
}

SimNode* SimNode::addChild(SimNode* child)
{
    m_children.append(child);
    return child;
}

bool SimNode::takeChild(SimNode* child)
{
    return m_children.removeOne(child);
}

void SimNode::insertChild(int index, SimNode* child)
{
    // With three children, index 7 becomes 3 and appends, and -1 becomes 0 and goes to the front.
    m_children.insert(qBound(0, index, m_children.size()), child);
}

SimNode* SimNode::childAt(int index) const
{
    return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}

// Leaves value untouched when the name is missing, so a caller can preset a default.
bool SimNode::parameter(const QByteArray& name, double& value) const
{
    const auto found = m_parameters.constFind(name);
    if (found == m_parameters.constEnd())
        return false;
    value = found.value();
    return true;
}

void SimNode::setChoices(const QStringList& choices)
{
    m_choices = choices;
    // A new list drops the earlier selection. The choice is -1 for an empty list and otherwise a
    // valid index, which setChoice() keeps up.
    m_choice = choices.isEmpty() ? -1 : 0;
}

bool SimNode::setChoice(int index)
{
    if (index < 0 || index >= m_choices.size())
        return false;
    m_choice = index;
    return true;
}

void SimNode::setAttributes(SimAttributeList* attributes)
{
    // Ignoring null keeps m_attributes set for the node's whole life; the attribute calls and the
    // destructor use it unchecked.
    if (!attributes)
        return;
    m_attributes->release();
    m_attributes = attributes;
}

// IHostValue

namespace {

const QString kValueInterface = QStringLiteral("IHostValue");

} // namespace

Tarvik::FIDString SimNode::typeName()
{
    logCall(kValueInterface, QStringLiteral("typeName"));
    return m_type.constData();
}

const char16_t* SimNode::displayTitle()
{
    logCall(kValueInterface, QStringLiteral("displayTitle"));
    return reinterpret_cast<const char16_t*>(m_title.utf16());
}

std::int64_t SimNode::integerValue()
{
    logCall(kValueInterface, QStringLiteral("integerValue"));
    return m_value;
}

Tarvik::tresult SimNode::setIntegerValue(std::int64_t value)
{
    logCall(kValueInterface, QStringLiteral("setIntegerValue"), QString::number(value));
    m_value = value;
    return Tarvik::kResultOk;
}

// The selected choice wins over the text from setText(), which shows only when nothing is
// selected. The number is filled in even when the text does not fit: with "On" chosen, a capacity
// of 2 fails and 3 succeeds.
Tarvik::tresult SimNode::getText(char16_t* buffer, std::int32_t capacity, std::int32_t& number)
{
    logCall(kValueInterface, QStringLiteral("getText"), QString::number(capacity));
    number = static_cast<std::int32_t>(m_value);
    const QString text = m_choice >= 0 && m_choice < m_choices.size() ? m_choices.at(m_choice) : m_text;
    return writeText(text, buffer, capacity);
}

Tarvik::IHostValue* SimNode::findMember(Tarvik::FIDString name)
{
    logCall(kValueInterface, QStringLiteral("findMember"), QString::fromLatin1(name ? name : ""));
    return name ? member(QByteArray(name)) : nullptr;
}

Tarvik::tresult SimNode::reserved10()
{
    return reservedSlot(kValueInterface, 10);
}

std::int32_t SimNode::countChildren()
{
    logCall(kValueInterface, QStringLiteral("countChildren"));
    return m_children.size();
}

Tarvik::IHostValue* SimNode::childAtIndex(std::int32_t index)
{
    logCall(kValueInterface, QStringLiteral("childAtIndex"), QString::number(index));
    // Unlike findMember(), this adds no reference; an index outside the list gives null.
    return childAt(index);
}

double SimNode::getValue()
{
    logCall(kValueInterface, QStringLiteral("getValue"));
    return m_real;
}

Tarvik::tresult SimNode::setValue(double value, bool flag, std::int32_t extra)
{
    logCall(kValueInterface, QStringLiteral("setValue"),
            QStringLiteral("%1 %2 %3").arg(value).arg(flag ? 1 : 0).arg(extra));
    m_real = value;
    // The cast cuts the fraction, so 1.9 selects choice 1. With three choices, 5.0 leaves the
    // selection alone, yet the real value is stored and the call succeeds.
    if (!m_choices.isEmpty())
        setChoice(static_cast<int>(value));
    return Tarvik::kResultOk;
}

float SimNode::getFloatValue()
{
    logCall(kValueInterface, QStringLiteral("getFloatValue"));
    return m_single;
}

Tarvik::tresult SimNode::setFloatValue(float value, bool flag)
{
    logCall(kValueInterface, QStringLiteral("setFloatValue"), QStringLiteral("%1 %2").arg(value).arg(flag ? 1 : 0));
    m_single = value;
    return Tarvik::kResultOk;
}

void SimNode::passAction(std::int32_t code)
{
    logCall(kValueInterface, QStringLiteral("passAction"), QString::number(code));
}

bool SimNode::passQuery(std::int32_t code)
{
    logCall(kValueInterface, QStringLiteral("passQuery"), QString::number(code));
    // The same answer for every code, as set by setQueryAnswer().
    return m_queryAnswer;
}

// IHostChoiceList

namespace {

const QString kChoiceInterface = QStringLiteral("IHostChoiceList");

} // namespace

std::int32_t SimNode::countChoices()
{
    logCall(kChoiceInterface, QStringLiteral("countChoices"));
    return m_choices.size();
}

const char16_t* SimNode::choiceText(std::int32_t index)
{
    logCall(kChoiceInterface, QStringLiteral("choiceText"), QString::number(index));
    if (index < 0 || index >= m_choices.size())
        return nullptr;
    // Points into the stored list, so it is valid only until the choices are replaced or the node
    // is deleted.
    return reinterpret_cast<const char16_t*>(m_choices.at(index).utf16());
}

double SimNode::choiceValue(std::int32_t index)
{
    logCall(kChoiceInterface, QStringLiteral("choiceValue"), QString::number(index));
    // The index is not checked against the list. Passing the result to setValue() selects the same
    // choice: index 2 gives 2.0, which is cut back to 2.
    return index;
}

} // namespace SimHost
