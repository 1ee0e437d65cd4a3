#pragma once

#include <QMenu>
#include <QPointer>

class ZuAudioInserts;

// The menu of a channel's insert rack: one sub-menu per slot, titled with
// the slot's number and plug-in, offering the slot's plug-in choices ("No
// Fx" first, as the rack lists them) and its editor window. Made anew each
// time it opens; a choice sets the rack's values, which do the rest. GUI
// thread.
class ZuAudioInsertsMenu : public QMenu
{
    Q_OBJECT

public:
    static const QString kEditorText;

    explicit ZuAudioInsertsMenu(ZuAudioInserts* rack, QWidget* parent = nullptr);

    ZuAudioInserts* rack() const { return m_rack; }
    // "Insert 3: Mox Gain": the slot index's number and what it holds.
    static QString slotTitle(ZuAudioInserts* rack, int index);

public slots:
    // Refills the menu from the rack.
    void rebuild();

signals:
    // A plug-in choice of the menu was applied to the rack (not the
    // editor's opening or closing).
    void rackChanged();

private:
    void addSlotMenu(int index);

    QPointer<ZuAudioInserts> m_rack;
};
