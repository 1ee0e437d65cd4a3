#pragma once

#include "framework/zuobject.h"

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>

// One cell of the generic table and tree models: text, colours, size hint,
// the caller's id and text alignment. Counted: the model that receives an
// item keeps its first reference and releases it when it clears it away.
class ZuModelItem : public QObject, public ZuObject
{
    Q_OBJECT

public:
    explicit ZuModelItem(QObject* parent);

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    const QColor& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const QColor& color) { m_foregroundColor = color; }
    const QColor& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    // The two ends of the colour bar the project tree draws left of a row.
    const QColor& highlightStartColor() const { return m_highlightStartColor; }
    const QColor& highlightEndColor() const { return m_highlightEndColor; }
    void setHighlightColors(const QColor& start, const QColor& end);

    // Once set, the item has a size hint for good.
    const QSize& sizeHint() const { return m_sizeHint; }
    void setSizeHint(const QSize& size);
    bool hasSizeHint() const { return m_hasSizeHint; }

    const qint64& id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }

    // Qt alignment flags.
    const int& alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }

private:
    QString m_text;
    QColor m_foregroundColor;
    QColor m_backgroundColor;
    QColor m_highlightStartColor;
    QColor m_highlightEndColor;
    QSize m_sizeHint{-1, -1};
    qint64 m_id = 0;
    int m_alignment = 0;
    bool m_hasSizeHint = false;
};
