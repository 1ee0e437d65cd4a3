#pragma once

#include <QObject>
#include <QPointer>

class QGuiControl;
class QGuiValue;

// Binding object of a QGuiControl: holds the model in a guarded pointer and
// connects the control's value requests to the model and the model's changes
// back to the control.
class QGuiBaseControl : public QObject
{
    Q_OBJECT

public:
    // Id of the placeholder value a control gets while it has no model.
    static constexpr int kPlaceholderValueId = 123456789;

    QGuiBaseControl(QGuiControl* control, QGuiValue* model);
    ~QGuiBaseControl() override;

    // Emits setValueSignal(x), which reaches the model's setValue.
    virtual void requestValue(double x);
    // The model's value; 0 without a model.
    virtual double value();

    virtual void setModelId(int id);
    virtual int modelId() const;

    virtual void startEdit();
    virtual void endEdit();

    // Binds the value, releasing the previous one first; null unbinds.
    virtual void setModel(QGuiValue* model);
    // Drops the placeholder and unbinds the model.
    virtual void releaseModel();

    // The bound value, or null.
    QGuiValue* model() const { return m_model.data(); }

signals:
    void setValueSignal(double value);

public slots:
    virtual void valueChanged(QGuiValue* model);
    virtual void valueDestroyed(QObject* object);

private:
    void connectModel(QGuiValue* model);
    void disconnectModel(QGuiValue* model);
    void deletePlaceholder();

    QGuiControl* m_control = nullptr;
    QPointer<QGuiValue> m_model;
    QPointer<QGuiValue> m_placeholder;
    // The raw address of the bound model: the guarded pointer already reads
    // null when the model's destroyed signal arrives.
    QObject* m_boundObject = nullptr;
};
