/*
 * Links one control and one value in both directions: a request goes out as a signal to the
 * model's setValue, and the model's change signal comes back to refresh the control. A control
 * made without a model starts on a placeholder owned here, which goes at the next bind or release.
 * The guarded pointer and the raw address must change together, or a destroyed model could not be
 * matched.
 */
#include "framework/qguibasecontrol.h"

#include "framework/qguicontrol.h"
#include "framework/qguivalue.h"

QGuiBaseControl::QGuiBaseControl(QGuiControl* control, QGuiValue* model)
    : m_control(control), m_model(model)
{
    if (!m_model) {
        m_placeholder = new QGuiValue(kPlaceholderValueId);
        m_model = m_placeholder;
    }
    m_boundObject = m_model.data();
    connectModel(m_model);
    if (m_control)
        m_control->updateControl(m_model->value());
}

QGuiBaseControl::~QGuiBaseControl()
{
    // Cleared first, so that the placeholder's destroyed signal matches nothing in valueDestroyed.
    m_model = nullptr;
    m_boundObject = nullptr;
    delete m_placeholder.data();
}

void QGuiBaseControl::requestValue(double x)
{
    // A locked model, or one already at x, signals nothing back, and the control is not refreshed.
    emit setValueSignal(x);
}

double QGuiBaseControl::value()
{
    if (!m_model && m_placeholder) {
        m_model = m_placeholder;
        m_boundObject = m_model.data();
    }
    return m_model ? m_model->value() : 0.0;
}

void QGuiBaseControl::setModelId(int id)
{
    if (m_model)
        m_model->setId(id);
}

int QGuiBaseControl::modelId() const
{
    return m_model ? m_model->id() : 0;
}

void QGuiBaseControl::startEdit()
{
    if (m_model)
        m_model->startEdit();
}

void QGuiBaseControl::endEdit()
{
    if (m_model)
        m_model->endEdit();
}

void QGuiBaseControl::setModel(QGuiValue* model)
{
    deletePlaceholder();
    // A widget drives exactly one value: the previous model lets go first,
    // and rebinding the same value does not connect it twice.
    if (m_model)
        disconnectModel(m_model);
    m_model = model;
    m_boundObject = model;
    if (!model)
        return;
    connectModel(model);
    // Connecting emits nothing, so the control is brought to the new model's value here.
    valueChanged(model);
}

void QGuiBaseControl::releaseModel()
{
    deletePlaceholder();
    if (m_model)
        disconnectModel(m_model);
    m_model = nullptr;
    m_boundObject = nullptr;
}

void QGuiBaseControl::valueChanged(QGuiValue* model)
{
    if (model && m_control)
        m_control->updateControl(model->value());
}

void QGuiBaseControl::valueDestroyed(QObject* object)
{
    // Only addresses are compared, because the object's QGuiValue part is already destroyed by
    // now.
    if (object && object == m_boundObject)
        setModel(nullptr);
}

void QGuiBaseControl::connectModel(QGuiValue* model)
{
    if (!model)
        return;
    connect(this, SIGNAL(setValueSignal(double)), model, SLOT(setValue(double)));
    connect(model, SIGNAL(valueChangedSignal(QGuiValue*)), this, SLOT(valueChanged(QGuiValue*)));
    connect(model, SIGNAL(destroyed(QObject*)), this, SLOT(valueDestroyed(QObject*)));
}

void QGuiBaseControl::disconnectModel(QGuiValue* model)
{
    if (!model)
        return;
    // Must mirror connectModel pair for pair; a connection left behind would let the old model go
    // on driving this control.
    disconnect(this, SIGNAL(setValueSignal(double)), model, SLOT(setValue(double)));
    disconnect(model, SIGNAL(valueChangedSignal(QGuiValue*)), this, SLOT(valueChanged(QGuiValue*)));
    disconnect(model, SIGNAL(destroyed(QObject*)), this, SLOT(valueDestroyed(QObject*)));
}

void QGuiBaseControl::deletePlaceholder()
{
    if (!m_placeholder)
        return;
    QGuiValue* placeholder = m_placeholder.data();
    m_placeholder = nullptr;
    // A placeholder still bound is disconnected before its deletion, so its destroyed signal does
    // not come back here.
    if (m_model.data() == placeholder) {
        disconnectModel(placeholder);
        m_model = nullptr;
        m_boundObject = nullptr;
    }
    delete placeholder;
}
