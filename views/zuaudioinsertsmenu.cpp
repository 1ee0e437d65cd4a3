/*
 * Fills a menu from an insert rack, one sub-menu per slot, and writes the user's choices back as
 * values. The constructor fills it once and aboutToShow refills it, so titles and check marks are
 * read from the rack at each opening. The rack and its values are held through QPointer, so an
 * action triggered after its value has gone does nothing.
 */
#include "views/zuaudioinsertsmenu.h"

#include "audio/zuaudioinsertplugin.h"
#include "audio/zuaudioinserts.h"
#include "framework/qguivalue.h"

#include <QActionGroup>

const QString ZuAudioInsertsMenu::kEditorText = QStringLiteral("Editor");

namespace {

const QString kSlotTitle = QStringLiteral("Insert %1: %2");
constexpr double kOn = 1.0;

} // namespace

ZuAudioInsertsMenu::ZuAudioInsertsMenu(ZuAudioInserts* rack, QWidget* parent)
    : QMenu(parent)
    , m_rack(rack)
{
    setObjectName(QStringLiteral("ZuAudioInsertsMenu"));
    connect(this, &QMenu::aboutToShow, this, &ZuAudioInsertsMenu::rebuild);
    rebuild();
}

QString ZuAudioInsertsMenu::slotTitle(ZuAudioInserts* rack, int index)
{
    const ZuAudioInsertPlugin* node = rack ? rack->findPlugin(index) : nullptr;
    const QString held = node && node->hasPlugin() ? node->plainPluginName() : ZuAudioInserts::kNoFx;
    // Slots count from 0 and titles from 1. The first arg fills %1 with the number, the second
    // fills %2 with the name.
    return kSlotTitle.arg(index + 1).arg(held);
}

void ZuAudioInsertsMenu::rebuild()
{
    // The slot menus of the last opening go with their actions.
    qDeleteAll(findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    clear();
    if (!m_rack)
        return;
    for (int index = 0; index < m_rack->slotCount(); ++index)
        addSlotMenu(index);
}

void ZuAudioInsertsMenu::addSlotMenu(int index)
{
    QMenu* slotMenu = addMenu(slotTitle(m_rack, index));
    // A slot's values are found by adding its index to a base id, one base for the plug-in choice
    // and one for the editor.
    QGuiValue* insert = m_rack->valueById(ZuAudioInserts::kInsertValueId + index);
    QGuiValue* edit = m_rack->valueById(ZuAudioInserts::kEditValueId + index);
    // The sub-menu is already added, so a slot without this value still shows its title, with
    // nothing inside.
    if (!insert)
        return;
    const ZuAudioInsertPlugin* node = m_rack->findPlugin(index);
    auto* choices = new QActionGroup(slotMenu);
    const QStringList items = insert->menuItems();
    for (int item = 0; item < items.size(); ++item) {
        QAction* action = slotMenu->addAction(items.at(item));
        action->setCheckable(true);
        // The value is the item's number: 2.0 checks the third item, and a value that matches no
        // item leaves them all unchecked.
        action->setChecked(double(item) == insert->value());
        choices->addAction(action);
        // Applied even when the number stays: the slot may hold another name.
        QPointer<QGuiValue> target(insert);
        connect(action, &QAction::triggered, this, [this, target, item] {
            if (!target)
                return;
            target->applyValue(item);
            emit rackChanged();
        });
    }
    slotMenu->addSeparator();
    QAction* editor = slotMenu->addAction(kEditorText);
    editor->setCheckable(true);
    editor->setChecked(m_rack->isEditorOpen(index));
    editor->setEnabled(edit && node && node->plugin());
    QPointer<QGuiValue> target(edit);
    // A look at the plug-in changes nothing the project holds: no rackChanged.
    connect(editor, &QAction::triggered, this, [target](bool open) {
        // The flag is the check state after the click, so checking opens the editor and unchecking
        // closes it.
        if (target)
            target->applyValue(open ? kOn : 0.0);
    });
}
