/*
 * Holds one number with its texts and flags and spreads changes through a graph of follower
 * values. A change enters at setValue, which may drop it, and applyValue then stores it, signals,
 * refreshes the menu text and hands it to each follower in turn. Text, enabled state and edit
 * gestures travel the same way. The spreading has no guard against loops, so the graph must stay
 * free of cycles, which is checked whenever a link is added.
 */
#include "framework/qguivalue.h"

#include "framework/ivaluetextprovider.h"
#include "framework/zuutilities.h"

#include <QMimeData>
#include <QSet>

#include <cmath>

namespace {
constexpr int kSlotDocumentIndent = 1;
// Slot payloads nested deeper than this are refused before the DOM, which
// parses and frees recursively, ever sees them.
constexpr int kMaxSlotDocumentDepth = 256;

// Live values of a guarded list, in order; taken before a walk so that a
// value deleted during the walk is skipped instead of reached.
QList<QGuiValue*> liveValues(const QList<QPointer<QGuiValue>>& list)
{
    QList<QGuiValue*> result;
    result.reserve(list.size());
    for (const QPointer<QGuiValue>& value : list) {
        if (value)
            result.append(value.data());
    }
    return result;
}

int removeAll(QList<QPointer<QGuiValue>>& list, const QGuiValue* value)
{
    int removed = 0;
    // Walks backwards, so a removal does not shift the entries still to be looked at. Entries
    // whose value has died are swept out on the way.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).data() == value || list.at(i).isNull()) {
            if (list.at(i).data() == value)
                ++removed;
            list.removeAt(i);
        }
    }
    return removed;
}

bool containsValue(const QList<QPointer<QGuiValue>>& list, const QGuiValue* value)
{
    for (const QPointer<QGuiValue>& entry : list) {
        if (entry.data() == value)
            return true;
    }
    return false;
}
} // namespace

QGuiValue::QGuiValue(int id, QObject* parent)
    : QObject(parent), ZuObject(QStringLiteral("QGuiValue"), nullptr), m_id(id)
{
}

// Both loops walk copies, since removeLinkedValue calls back into removeListener and shortens
// m_listeners meanwhile.
QGuiValue::~QGuiValue()
{
    // Nobody may keep a pointer to this value once it is gone.
    for (QGuiValue* listener : liveValues(m_listeners))
        listener->removeLinkedValue(this);
    for (QGuiValue* source : liveValues(m_linkedValues))
        source->removeListener(this);
}

double QGuiValue::value() const
{
    return m_value;
}

double QGuiValue::boundedValue() const
{
    // A NaN fails both comparisons and is returned as it is.
    if (m_value < 0.0)
        return 0.0;
    if (m_value > 1.0)
        return 1.0;
    return m_value;
}

void QGuiValue::toggle()
{
    // Any value but 0 turns to 0, so 0.3 does too; a locked value stays as it is.
    setValue(m_value == 0.0 ? 1.0 : 0.0);
}

int QGuiValue::id() const
{
    return m_id;
}

void QGuiValue::setId(int id)
{
    m_id = id;
}

// The lock and the equality test hold for this value alone: followers are reached through
// applyValue, which skips both.
void QGuiValue::setValue(double v)
{
    if (m_locked)
        return;
    // Ordered comparison: a NaN never equals and is always applied.
    if (v == m_value)
        return;
    applyValue(v);
}

void QGuiValue::applyValue(double x)
{
    // Stored before the signal, so slots that read value() see the new number. This value's own
    // signal and text come before any follower hears of the change.
    m_value = x;
    emit valueChangedSignal(this);
    const QString item = indexedMenuItem();
    if (!item.isEmpty())
        setText(item);
    for (QGuiValue* listener : liveValues(m_listeners))
        listener->applyValue(x);
}

void QGuiValue::setDefaultValue(double x)
{
    m_defaultValue = x;
}

QString QGuiValue::indexedMenuItem() const
{
    // A NaN would slip through the range test below, as its comparisons are all false, and must
    // not be cast to an int.
    if (m_menuItems.isEmpty() || !std::isfinite(m_value))
        return QString();
    // With three items, 1.7 picks the second, -0.5 truncates to zero and picks the first, and 3.0
    // is out of range and gives no text.
    const double truncated = std::trunc(m_value);
    if (truncated < 0.0 || truncated >= m_menuItems.size())
        return QString();
    return m_menuItems.at(static_cast<int>(truncated));
}

void QGuiValue::setText(const QString& text)
{
    // An unchanged text stops here, so neither the followers nor the provider hear of it.
    if (text == m_text)
        return;
    m_text = text;
    emit textChangedSignal(this);
    for (QGuiValue* listener : liveValues(m_listeners))
        listener->setText(text);
    // Passes text() rather than the argument, so that after clearing the provider gets the menu
    // item's text where there is one.
    if (m_textProvider)
        m_textProvider->valueTextChanged(this, this->text());
}

QString QGuiValue::text() const
{
    // The text found is kept in the mutable member without a signal, so later calls return it
    // until setText replaces it.
    if (m_text.isEmpty())
        m_text = indexedMenuItem();
    return m_text;
}

void QGuiValue::setMenuItems(const QStringList& items)
{
    m_menuItems = items;
    // The same number may now index another word. When it indexes none, the former text stays.
    const QString item = indexedMenuItem();
    if (!item.isEmpty())
        setText(item);
    emit menuItemsChanged(this);
}

void QGuiValue::setVisualName(const QString& text)
{
    m_visualName = text;
    emit visualNameChangedSignal(this);
}

void QGuiValue::setExtraText(const QString& text)
{
    m_extraText = text;
}

void QGuiValue::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit valueChangedEnabled(enabled);
    // Each follower makes its own comparison, so one already in this state does not pass it on.
    for (QGuiValue* listener : liveValues(m_listeners))
        listener->setEnabled(enabled);
}

void QGuiValue::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    // Unlike the enabled state, the lock is not handed to the followers.
    m_locked = locked;
    emit lockedStateChanged(locked);
}

void QGuiValue::setOptionFlag(bool flag)
{
    m_optionFlag = flag;
}

void QGuiValue::setUserFlag(bool flag)
{
    m_userFlag = flag;
}

bool QGuiValue::userFlag() const
{
    return m_userFlag;
}

void QGuiValue::startEdit()
{
    // Gestures are not counted: every start is signalled again, and a single endEdit clears the
    // flag after several starts.
    m_editing = true;
    emit startEditSignal(this);
    for (QGuiValue* listener : liveValues(m_listeners))
        listener->startEdit();
}

void QGuiValue::endEdit()
{
    m_editing = false;
    emit endEditSignal(this);
    for (QGuiValue* listener : liveValues(m_listeners))
        listener->endEdit();
}

void QGuiValue::connectOwner(QObject* receiver, int id)
{
    connectListener(receiver);
    setId(id);
}

void QGuiValue::connectListener(QObject* receiver)
{
    if (!receiver)
        return;
    // A plain connect: calling this twice for one receiver runs its slot twice per change.
    connect(this, SIGNAL(valueChangedSignal(QGuiValue*)), receiver, SLOT(valueChanged(QGuiValue*)));
}

bool QGuiValue::disconnectListener(QObject* receiver)
{
    // The null method matches every slot, so this also cuts the link to a bound control's binding
    // object.
    if (!receiver)
        return disconnect(this, SIGNAL(valueChangedSignal(QGuiValue*)), nullptr, nullptr);
    return disconnect(this, SIGNAL(valueChangedSignal(QGuiValue*)), receiver, SLOT(valueChanged(QGuiValue*)));
}

bool QGuiValue::reaches(const QGuiValue* target) const
{
    // Depth-first over the listener graph; shared followers are visited once.
    QSet<const QGuiValue*> seen;
    QList<const QGuiValue*> pending{this};
    while (!pending.isEmpty()) {
        const QGuiValue* current = pending.takeLast();
        // The walk begins with this value itself, so a value reaches itself and cannot become its
        // own listener.
        if (current == target)
            return true;
        if (seen.contains(current))
            continue;
        seen.insert(current);
        for (const QPointer<QGuiValue>& listener : current->m_listeners) {
            if (listener)
                pending.append(listener.data());
        }
    }
    return false;
}

bool QGuiValue::addListener(QGuiValue* listener)
{
    if (!listener || containsValue(m_listeners, listener))
        return false;
    // The listener relation runs unguarded, so a cycle would recurse forever.
    if (listener->reaches(this))
        return false;
    // Recorded on this side only; addLinkedValue is the call that makes both ends know each other.
    // A listener that dies without such a link leaves a null entry, which the walks skip.
    m_listeners.append(listener);
    // Brings the new follower into step at once. This goes through setValue, so a locked follower
    // keeps its number until the next change is passed on.
    listener->setValue(m_value);
    return true;
}

int QGuiValue::removeListener(QGuiValue* listener)
{
    return removeAll(m_listeners, listener);
}

bool QGuiValue::addLinkedValue(QGuiValue* source)
{
    if (!source || containsValue(m_linkedValues, source))
        return false;
    // If A already follows B, B reaches A, so B is refused as a follower of A.
    if (reaches(source))
        return false;
    m_linkedValues.append(source);
    source->addListener(this);
    return true;
}

void QGuiValue::removeLinkedValue(QGuiValue* source)
{
    if (!source || !containsValue(m_linkedValues, source))
        return;
    // Both ends are undone: the source stops passing changes on, and this value forgets the
    // source.
    source->removeListener(this);
    removeAll(m_linkedValues, source);
}

QList<QGuiValue*> QGuiValue::listeners() const
{
    return liveValues(m_listeners);
}

QList<QGuiValue*> QGuiValue::linkedValues() const
{
    return liveValues(m_linkedValues);
}

QMimeData* QGuiValue::startSlotDrag()
{
    // Set before the document is written out, so a directly connected owner can still fill it in
    // response.
    setValue(kSlotDragStarted);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kSlotMimeType), m_outgoingDocument.toByteArray(kSlotDocumentIndent));
    return data;
}

bool QGuiValue::dropSlotData(const QMimeData* data)
{
    const QString format = QString::fromLatin1(kSlotMimeType);
    if (!data || !data->hasFormat(format))
        return false;
    const QByteArray bytes = data->data(format);
    if (!xmlNestingWithin(bytes, kMaxSlotDocumentDepth))
        return false;
    // Parsed into a local document, so a failed parse leaves the previous incoming one untouched.
    QDomDocument document;
    constexpr bool kNamespaceProcessing = true;
    if (!document.setContent(bytes, kNamespaceProcessing))
        return false;
    // Stored before the value changes, because slots run by setValue may read the incoming
    // document at once.
    m_incomingDocument = document;
    setValue(kSlotDropped);
    return true;
}
