#pragma once

class QGuiBaseControl;
class QGuiValue;
class QObject;

// Mixed into every widget that shows or edits a value: binds the widget to
// one QGuiValue, its model. A control without a model gets a placeholder.
class QGuiControl
{
public:
    explicit QGuiControl(QGuiValue* model = nullptr);
    virtual ~QGuiControl();

    QGuiControl(const QGuiControl&) = delete;
    QGuiControl& operator=(const QGuiControl&) = delete;

    // Binds the value (the previous one is released first); null unbinds.
    virtual void setModel(QGuiValue* model);
    // The bound value, or null.
    virtual QGuiValue* model() const;
    // Connects the model's changes to the receiver's slot valueChanged.
    virtual void connectValueListener(QObject* receiver);
    // Unbinds the model.
    virtual void releaseModel();

    // Asks the model to take x; the display follows when the model changes.
    virtual void setValue(double x);
    // The model's value; 0 without a model.
    virtual double value() const;

    // The model's id; 0 without a model.
    virtual void setModelId(int id);
    virtual int modelId() const;

    // Shows the given value; every widget overrides it.
    virtual void updateControl(double value);

    // Edit gestures on the model.
    virtual void startEdit();
    virtual void endEdit();

    // The model's default value; 0.5 without a model.
    virtual double defaultValue() const;

    // The binding object (owned).
    QGuiBaseControl* binding() const { return m_binding; }

private:
    QGuiBaseControl* m_binding = nullptr;
};
