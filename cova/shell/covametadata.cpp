/*
 * Turns a profile's stored text into a DOM tree, reads values from it and writes the tree back as
 * text when something changed. setMetaText decodes, parses and sets the baseline; metaElement
 * triggers this through metaSource whenever m_currentText is empty. Collecting edits the tree
 * through setMetaElementText, then takeChangedMetaText compares its written form with the baseline
 * and unloads the record. Both sides of that comparison have to come from the same writer with the
 * same indent, or unedited data would count as changed.
 */
#include "cova/shell/covametadata.h"

#include "cloud/zunetvalidator.h"
#include "framework/zunodedocument.h"
#include "framework/zuutilities.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

const QString kMetaRoot = QStringLiteral("meta");
const QString kMetaNull = QStringLiteral("null");

// Document characters and their stored forms.
struct MetaCharacter
{
    QChar plain;
    QChar stored;
};
const MetaCharacter kMetaCharacters[] = {{QLatin1Char('<'), QLatin1Char('{')},
                                         {QLatin1Char('>'), QLatin1Char('}')},
                                         {QLatin1Char('&'), QLatin1Char('@')}};

} // namespace

// Covers both sides of kMetaCharacters: a value holding its own "{" would come back from the
// stored form as "<" and break the markup.
const QString CovaMetaData::kForbiddenCharacters = QStringLiteral("<>{}&@");

CovaMetaData::CovaMetaData()
    : m_validator(new ZuNetValidator(nullptr))
{
    m_validator->setForbiddenCharacters(kForbiddenCharacters);
}

CovaMetaData::~CovaMetaData()
{
    delete m_validator;
}

void CovaMetaData::setMetaText(const QString& text)
{
    m_document.clear();
    m_currentText = decodeMetaText(text);
    // The nesting check runs before the parser, so a text nested deeper than kMaxElementDepth
    // never reaches setContent.
    if (m_currentText.isEmpty() || m_currentText == kMetaNull) {
        loadEmptyMeta();
    } else if (!xmlNestingWithin(m_currentText.toUtf8(), kMaxElementDepth)
               || !m_document.setContent(m_currentText, false)) {
        loadEmptyMeta();
    } else {
        // The comparison with later collections needs the writer's form.
        m_currentText = m_document.toString(kMetaIndent);
    }
    // Collecting unedited fields writes this same text again, so nothing is sent.
    m_baselineText = m_currentText;
}

void CovaMetaData::loadEmptyMeta()
{
    m_document.clear();
    m_document.appendChild(m_document.createElement(kMetaRoot));
    // The written root keeps m_currentText non-empty, so an empty profile still counts as loaded
    // and metaElement does not fetch it again at the next read.
    m_currentText = m_document.toString(kMetaIndent);
}

void CovaMetaData::addLineEditField(QLineEdit* edit, const QString& key)
{
    m_lineEdits.append({edit, key});
}

void CovaMetaData::addTextEditField(QTextEdit* edit, const QString& key)
{
    m_textEdits.append({edit, key});
}

QString CovaMetaData::collectMetaText()
{
    // The element is a handle on a node of m_document, so writing below it changes the document
    // that takeChangedMetaText prints.
    const QDomElement meta = metaElement();
    for (const Field& field : qAsConst(m_lineEdits)) {
        auto* edit = qobject_cast<QLineEdit*>(field.widget.data());
        if (!edit || field.key.isEmpty())
            continue;
        // Text set by code passes no validator.
        QString text = edit->text();
        int position = 0;
        // The verdict is ignored; what counts is the text the validator leaves in the string it
        // takes by reference.
        m_validator->validate(text, position);
        // An emptied one-line field keeps the stored value.
        if (!text.isEmpty())
            setMetaElementText(meta, field.key, text);
    }
    for (const Field& field : qAsConst(m_textEdits)) {
        auto* edit = qobject_cast<QTextEdit*>(field.widget.data());
        if (edit && !field.key.isEmpty())
            setMetaElementText(meta, field.key, sanitizeMetaText(edit->toPlainText()));
    }
    return takeChangedMetaText();
}

QString CovaMetaData::metaSource()
{
    return QString();
}

QString CovaMetaData::decodeMetaText(const QString& text)
{
    QString decoded = text;
    // The three pairs share no character, so the order of the replacements does not matter and
    // encodeMetaText reverses them exactly.
    for (const MetaCharacter& c : kMetaCharacters)
        decoded.replace(c.stored, c.plain);
    return decoded;
}

QString CovaMetaData::encodeMetaText(const QString& text)
{
    QString encoded = text;
    for (const MetaCharacter& c : kMetaCharacters)
        encoded.replace(c.plain, c.stored);
    return encoded;
}

QString CovaMetaData::metaValue(const QString& key)
{
    if (key.isEmpty())
        return QString();
    // A missing key or a null root gives a null element, whose text is empty; of several elements
    // with this key the first is read.
    QString value = metaElement().firstChildElement(key).text();
    int position = 0;
    m_validator->validate(value, position);
    return value;
}

QDomElement CovaMetaData::metaElement()
{
    if (m_currentText.isEmpty())
        setMetaText(metaSource());
    return m_document.firstChildElement(kMetaRoot);
}

QString CovaMetaData::sanitizeMetaText(const QString& text)
{
    QString sanitized = text;
    // Swaps one character for one blank, so "a<b&c" becomes "a b c" and the length stays the same.
    for (QChar& c : sanitized) {
        if (kForbiddenCharacters.contains(c))
            c = QLatin1Char(' ');
    }
    return sanitized;
}

void CovaMetaData::forgetMetaText(bool withBaseline)
{
    m_currentText.clear();
    if (withBaseline)
        m_baselineText.clear();
}

void CovaMetaData::setMetaElementText(QDomElement meta, const QString& key, const QString& text)
{
    if (meta.isNull() || key.isEmpty())
        return;
    const QDomElement old = meta.firstChildElement(key);
    // An empty value of a missing key is no change worth sending.
    if (old.isNull() && text.isEmpty())
        return;
    QDomElement element = m_document.createElement(key);
    // An empty element has no text node, as it reads back from a stored text.
    if (!text.isEmpty())
        element.appendChild(m_document.createTextNode(text));
    // Replacing in place keeps the order of the keys; appending the new element instead would make
    // an unchanged value look like a changed text.
    if (old.isNull())
        meta.appendChild(element);
    else
        meta.replaceChild(element, old);
}

QString CovaMetaData::takeChangedMetaText()
{
    const QString produced = m_document.toString(kMetaIndent);
    m_document.clear();
    // An empty m_currentText is the mark for "not loaded", so the next metaElement call loads
    // again and sets a new baseline.
    m_currentText.clear();
    if (produced == m_baselineText)
        return QString();
    m_baselineText = produced;
    return encodeMetaText(produced);
}
