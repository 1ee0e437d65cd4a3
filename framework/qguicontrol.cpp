/*
 * Forwards a widget's value, id and edit calls to the binding object it owns, which talks to the
 * model. Changes return through updateControl, so a widget shows what the model holds, not what
 * was asked for.
 */
#include "framework/qguicontrol.h"

#include "framework/qguibasecontrol.h"
#include "framework/qguivalue.h"

namespace {
// What a control without a model offers as its default.
constexpr double kUnboundDefaultValue = 0.5;
}

QGuiControl::QGuiControl(QGuiValue* model)
    : m_binding(new QGuiBaseControl(this, model))
{
}

QGuiControl::~QGuiControl()
{
    // Takes the connections and any placeholder with it; a model set from outside is left alone.
    delete m_binding;
}

void QGuiControl::setModel(QGuiValue* model)
{
    m_binding->setModel(model);
}

QGuiValue* QGuiControl::model() const
{
    return m_binding ? m_binding->model() : nullptr;
}

void QGuiControl::connectValueListener(QObject* receiver)
{
    // The connection belongs to the model bound now; a later setModel does not move it.
    if (QGuiValue* bound = model())
        bound->connectListener(receiver);
}

void QGuiControl::releaseModel()
{
    m_binding->releaseModel();
}

void QGuiControl::setValue(double x)
{
    m_binding->requestValue(x);
}

double QGuiControl::value() const
{
    return m_binding->value();
}

void QGuiControl::setModelId(int id)
{
    m_binding->setModelId(id);
}

int QGuiControl::modelId() const
{
    return m_binding->modelId();
}

void QGuiControl::updateControl(double)
{
}

void QGuiControl::startEdit()
{
    m_binding->startEdit();
}

void QGuiControl::endEdit()
{
    m_binding->endEdit();
}

double QGuiControl::defaultValue() const
{
    const QGuiValue* bound = model();
    // A bound placeholder answers with its own default; the constant applies only once nothing is
    // bound.
    return bound ? bound->defaultValue() : kUnboundDefaultValue;
}
