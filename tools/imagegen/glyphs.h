#pragma once

// Small line drawings for buttons and icons, designed on a 24 x 24 grid and
// scaled into any box.
#include <QColor>
#include <QRectF>

class QPainter;

enum class Glyph {
    None,
    Play,
    Stop,
    Rewind,
    Wind,
    Record,
    Cycle,
    ReturnToZero,
    Sync,
    Mixer,
    Metronome,
    Undo,
    Redo,
    Save,
    Folder,
    Plus,
    Minus,
    Pointer,
    Scissors,
    Eraser,
    Close,
    Cloud,
    CloudUp,
    CloudDown,
    House,
    Envelope,
    PersonPlus,
    PersonMinus,
    Friends,
    Key,
    Search,
    Chat,
    Download,
    Upload,
    LogIn,
    LogOut,
    Grip,
    Editor,
    Power,
    Check,
};

// Draws the glyph centred in the box, as large as its shorter side.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);
