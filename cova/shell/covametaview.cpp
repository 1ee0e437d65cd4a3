/*
 * Shows one metadata record as captioned line edits inside a content frame that is thrown away and
 * rebuilt by changed(). Subclasses fill the frame by calling addMetaField from createFields, and
 * updateMetas writes the editable fields into the record and passes a changed text to
 * storeMetaText. The versions of createFields, storeMetaText and canEditMeta here add no fields,
 * send nothing and refuse editing, so a working page overrides them.
 */
#include "cova/shell/covametaview.h"

#include "cloud/zumediaprojectclient.h"
#include "cloud/zunetvalidator.h"
#include "controls/qguiimage.h"
#include "controls/zuqlineedit.h"
#include "framework/imagepath.h"

#include <QFrame>
#include <QHideEvent>
#include <QLabel>

namespace {

const QString kMetaViewStyle = QStringLiteral("background: transparent; color: white;");
const QString kMetaFieldStyle = QStringLiteral("background: transparent; color: #80c0c0;");
constexpr int kMetaCaptionWidth = 160;
constexpr int kMetaCaptionHeight = 28;
constexpr int kMetaFieldWidth = 160;
constexpr int kMetaFieldHeight = 32;
// The field sits this far below its caption's top.
constexpr int kMetaFieldOffset = 32;
constexpr int kMetaFieldMaxLength = 30;

} // namespace

CovaMetaView::CovaMetaView(QWidget* parent, ZuMediaProjectClient* client, bool withBackground)
    : QWidget(parent)
    , m_client(client)
{
    if (withBackground) {
        auto* background = new QGuiImage(this, imagePath(QStringLiteral("mainbg.png")));
        // changed() gives the content frame the view's size, so this has to be set before the
        // first build.
        setFixedSize(background->size());
    }
    if (m_client) {
        // The save has to reach the service while the session still stands.
        connect(m_client, &ZuMediaProjectClient::aboutToLogOut, this, &CovaMetaView::updateMetas,
                Qt::DirectConnection);
        // Queued, so the rebuild, which deletes the fields, runs from the event loop and not
        // inside the client's signal.
        connect(m_client, &ZuMediaProjectClient::loginChanged, this, &CovaMetaView::changed, Qt::QueuedConnection);
    }
    // During construction virtual calls reach this class's own versions, so a subclass's
    // createFields is not run from here.
    if (withBackground)
        changed();
}

CovaMetaView::~CovaMetaView() = default;

void CovaMetaView::changed()
{
    m_fields.clear();
    // Dropped before the fields are built, so that metaValue loads the record afresh for the
    // profile now shown.
    forgetMetaText(true);
    // Takes the old captions and edits with it as children; on the first build the pointer is null
    // and nothing is deleted.
    delete m_content.data();
    m_content = new QFrame(this);
    m_content->setStyleSheet(kMetaViewStyle);
    m_content->setFixedSize(size());
    if (m_client && m_client->isLoggedIn()) {
        createFields();
    } else {
        auto* label = new QLabel(tr("Not logged in"), m_content);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->adjustSize();
        label->move(0, 0);
        label->show();
    }
    m_content->show();
}

void CovaMetaView::addMetaField(const QString& caption, const QString& key, int x, int y, bool editable,
                                const QString& value)
{
    QString shown = value.isEmpty() ? metaValue(key) : value;
    int position = 0;
    metaValidator()->validate(shown, position);

    auto* label = new QLabel(caption, m_content);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(kMetaViewStyle);
    label->setFixedSize(kMetaCaptionWidth, kMetaCaptionHeight);
    label->move(x, y);

    auto* edit = new ZuQLineEdit(m_content);
    edit->setText(shown);
    edit->setFixedSize(kMetaFieldWidth, kMetaFieldHeight);
    edit->setStyleSheet(kMetaFieldStyle);
    // At y = 40 the caption covers 40 to 68 and the field starts at 72, which leaves a gap of 4.
    edit->move(x, y + kMetaFieldOffset);
    edit->setEnabled(editable);
    edit->setValidator(metaValidator());
    edit->setMaxLength(kMetaFieldMaxLength);
    // Read-only fields stay out of m_fields, so updateMetas never writes them back. Return in one
    // editable field saves them all.
    if (editable) {
        m_fields.append({edit, caption, key});
        connect(edit, &QLineEdit::returnPressed, this, &CovaMetaView::updateMetas);
    }
}

void CovaMetaView::updateMetas()
{
    if (!m_client || !m_client->isLoggedIn() || !canEditMeta())
        return;
    // The previous save unloaded the record, so this usually loads the stored text again and the
    // fields are written over that.
    const QDomElement meta = metaElement();
    for (const Field& field : qAsConst(m_fields)) {
        // Unlike collectMetaText, an emptied field is written too and empties the stored value of
        // an existing key.
        if (field.edit && !field.key.isEmpty())
            setMetaElementText(meta, field.key, field.edit->text());
    }
    const QString changedText = takeChangedMetaText();
    if (!changedText.isEmpty())
        storeMetaText(changedText);
}

void CovaMetaView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window also delivers a hide event while the widget still counts as visible; that
    // case saves nothing.
    if (!isVisible())
        updateMetas();
}

void CovaMetaView::createFields()
{
}

void CovaMetaView::storeMetaText(const QString&)
{
}

bool CovaMetaView::canEditMeta()
{
    return false;
}
