#pragma once

#include "framework/zuobject.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class IValueTextProvider;
class QMimeData;

// One named value that the user sees or edits: a double with a default, an
// id, texts, menu items and flags. Every change is announced by a signal and
// passed on to the values that follow this one (its listeners).
class QGuiValue : public QObject, public ZuObject
{
    Q_OBJECT

public:
    // Mime type of the slot drags between skinned controls.
    static constexpr const char* kSlotMimeType = "x-slot";
    // Values the owner reacts to: a slot drag started, a slot drop arrived.
    static constexpr double kSlotDragStarted = 1.0;
    static constexpr double kSlotDropped = 2.0;

    explicit QGuiValue(int id = 0, QObject* parent = nullptr);
    ~QGuiValue() override;

    // The current value, and the same clamped to 0..1.
    virtual double value() const;
    virtual double boundedValue() const;
    // Sets 1 when the value is 0, else 0.
    virtual void toggle();

    // Id inside the owning container.
    virtual int id() const;
    virtual void setId(int id);

    // The value text; an empty text is filled from the menu item the value
    // indexes.
    virtual void setText(const QString& text);
    virtual QString text() const;

    // Connects valueChangedSignal to the receiver's slot valueChanged and
    // gives the value the id.
    virtual void connectOwner(QObject* receiver, int id);
    // Connects valueChangedSignal to the receiver's slot valueChanged(QGuiValue*).
    virtual void connectListener(QObject* receiver);
    // Removes that connection; a null receiver removes it for every receiver.
    virtual bool disconnectListener(QObject* receiver);

    // Follows the source (becomes its listener). Refused, with false, for a
    // null source, one already linked, or one that would close a cycle.
    virtual bool addLinkedValue(QGuiValue* source);
    virtual void removeLinkedValue(QGuiValue* source);

    // Edit gestures, passed on to the listeners.
    virtual void startEdit();
    virtual void endEdit();

    virtual void setUserFlag(bool flag);
    virtual bool userFlag() const;

    // Takes the listener; refused, with false, for null, a present listener
    // or one through which a change would come back to this value.
    virtual bool addListener(QGuiValue* listener);
    // Removes every occurrence; returns how many were removed.
    virtual int removeListener(QGuiValue* listener);

    // Stores x and signals even when unchanged or locked.
    void applyValue(double x);

    // Default value, read by controls; setting it signals nothing.
    void setDefaultValue(double x);
    double defaultValue() const { return m_defaultValue; }

    // Texts of a choice value, indexed by the value truncated to an integer.
    void setMenuItems(const QStringList& items);
    QStringList menuItems() const { return m_menuItems; }

    // Name under which containers find and store the value.
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Label text, and a second label text.
    void setVisualName(const QString& text);
    QString visualName() const { return m_visualName; }
    void setExtraText(const QString& text);
    QString extraText() const { return m_extraText; }

    // State flags.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    bool isEditing() const { return m_editing; }
    void setPersistent(bool persistent) { m_persistent = persistent; }
    bool isPersistent() const { return m_persistent; }
    void setOptionFlag(bool flag);
    bool optionFlag() const { return m_optionFlag; }

    // Text provider (not owned).
    void setTextProvider(IValueTextProvider* provider) { m_textProvider = provider; }
    IValueTextProvider* textProvider() const { return m_textProvider; }

    // The live values that follow this one, and those this one follows.
    QList<QGuiValue*> listeners() const;
    QList<QGuiValue*> linkedValues() const;

    // Slot drag payloads: the owner fills the outgoing document; a drop
    // fills the incoming one.
    QDomDocument& outgoingDocument() { return m_outgoingDocument; }
    QDomDocument& incomingDocument() { return m_incomingDocument; }
    // A drag starts: sets the value to kSlotDragStarted and answers the
    // outgoing document as "x-slot" data (the caller owns it).
    QMimeData* startSlotDrag();
    // "x-slot" data was dropped: parses it into the incoming document and
    // sets the value to kSlotDropped. Data that is absent, no XML or nested
    // deeper than 256 elements changes nothing and answers false.
    bool dropSlotData(const QMimeData* data);

public slots:
    virtual void setValue(double v);

signals:
    void valueChangedSignal(QGuiValue* value);
    void startEditSignal(QGuiValue* value);
    void endEditSignal(QGuiValue* value);
    void textChangedSignal(QGuiValue* value);
    void visualNameChangedSignal(QGuiValue* value);
    void valueChangedEnabled(bool status);
    void lockedStateChanged(bool locked);
    void menuItemsChanged(QGuiValue* value);

private:
    // Whether a change of this value reaches target through the listeners.
    bool reaches(const QGuiValue* target) const;
    // The text of the menu item the value indexes, or empty.
    QString indexedMenuItem() const;

    double m_value = 0.0;
    double m_defaultValue = 0.0;
    QStringList m_menuItems;
    QList<QPointer<QGuiValue>> m_listeners;
    QList<QPointer<QGuiValue>> m_linkedValues;
    QString m_name;
    mutable QString m_text;
    QString m_visualName;
    QString m_extraText;
    IValueTextProvider* m_textProvider = nullptr;
    int m_id = 0;
    QDomDocument m_outgoingDocument;
    QDomDocument m_incomingDocument;
    bool m_editing = false;
    bool m_enabled = true;
    bool m_persistent = true;
    bool m_locked = false;
    bool m_optionFlag = false;
    bool m_userFlag = false;
};
