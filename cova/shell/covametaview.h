#pragma once

#include "cova/shell/covametadata.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

class ZuMediaProjectClient;
class ZuQLineEdit;

// A page of caption and one-line field pairs showing one profile's
// metadata. Rebuilt at every log-in change; saves the owner's edits on
// Return, when hidden and before a log-out, sending only a changed text.
class CovaMetaView : public QWidget, public CovaMetaData
{
    Q_OBJECT

public:
    // An editable field, its caption and key.
    struct Field
    {
        QPointer<ZuQLineEdit> edit;
        QString caption;
        QString key;
    };

    // With the background the view takes its image's size and builds at
    // once; otherwise nothing shows before the first log-in change.
    CovaMetaView(QWidget* parent, ZuMediaProjectClient* client, bool withBackground);
    ~CovaMetaView() override;

    ZuMediaProjectClient* client() const { return m_client; }
    QFrame* contentFrame() const { return m_content; }
    const QList<Field>& fields() const { return m_fields; }

public slots:
    // Sends the fields' changes, when this user may edit them.
    virtual void updateMetas();
    // Rebuilds the fields (or the "Not logged in" label).
    virtual void changed();

protected:
    void hideEvent(QHideEvent* event) override;

    virtual void createFields();
    // Sends an encoded, changed text; nothing here.
    virtual void storeMetaText(const QString& text);
    virtual bool canEditMeta();
    // A caption with its field below at (x, y); an empty value reads the key.
    virtual void addMetaField(const QString& caption, const QString& key, int x, int y, bool editable,
                              const QString& value);

private:
    QList<Field> m_fields;
    QPointer<ZuMediaProjectClient> m_client;
    QPointer<QFrame> m_content;
};
