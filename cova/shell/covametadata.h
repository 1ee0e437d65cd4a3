#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPointer>
#include <QString>

class QLineEdit;
class QTextEdit;
class QWidget;
class ZuNetValidator;

// A profile's metadata text (of a user or a project) as named values: the
// text is an XML document with the root "meta" and one element per key,
// stored with "<", ">" and "&" written as "{", "}" and "@". Input widgets
// are bound to keys; collecting writes them back and yields the text to
// send when it changed. GUI thread only.
class CovaMetaData
{
public:
    // One bound widget and its key; a widget that is gone is skipped.
    struct Field
    {
        QPointer<QWidget> widget;
        QString key;
    };

    // Documents are written with one blank per level.
    static constexpr int kMetaIndent = 1;
    // The characters no value may hold.
    static const QString kForbiddenCharacters;

    CovaMetaData();
    virtual ~CovaMetaData();
    CovaMetaData(const CovaMetaData&) = delete;
    CovaMetaData& operator=(const CovaMetaData&) = delete;

    // Loads a stored text; empty, "null" or unreadable text gives an empty "meta".
    virtual void setMetaText(const QString& text);
    virtual void addLineEditField(QLineEdit* edit, const QString& key);
    virtual void addTextEditField(QTextEdit* edit, const QString& key);
    // Writes the bound widgets into the document; the encoded text when it
    // differs from the last loaded or produced one, otherwise empty. The
    // next read loads again from metaSource.
    virtual QString collectMetaText();
    // The stored text to load on demand; none here.
    virtual QString metaSource();
    virtual QString decodeMetaText(const QString& text);
    virtual QString encodeMetaText(const QString& text);
    // A key's value without forbidden characters; empty when missing.
    virtual QString metaValue(const QString& key);
    // The "meta" element, loading first when needed; null under another root.
    virtual QDomElement metaElement();
    // Every forbidden character becomes a blank.
    virtual QString sanitizeMetaText(const QString& text);

    // Handed to bound one-line fields; owned by the record.
    ZuNetValidator* metaValidator() const { return m_validator; }
    // Whether a text is loaded (reads load it when not).
    bool isMetaLoaded() const { return !m_currentText.isEmpty(); }

protected:
    const QList<Field>& lineEditFields() const { return m_lineEdits; }
    const QList<Field>& textEditFields() const { return m_textEdits; }
    // The next read loads afresh; with the baseline, any text then counts as new.
    void forgetMetaText(bool withBaseline);
    // Replaces the key's first element below meta, or appends one; an empty
    // text for a missing key adds nothing.
    void setMetaElementText(QDomElement meta, const QString& key, const QString& text);
    // Ends a collection: the document's text, encoded when it differs from
    // the baseline (which it becomes), otherwise empty; unloads the record.
    QString takeChangedMetaText();

private:
    void loadEmptyMeta();

    QList<Field> m_lineEdits;
    QList<Field> m_textEdits;
    QDomDocument m_document;
    QString m_baselineText;
    QString m_currentText;
    ZuNetValidator* m_validator = nullptr;
};
