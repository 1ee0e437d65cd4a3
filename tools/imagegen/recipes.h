#pragma once

// Recipes of the skin's images. Each returns a Recipe that draws one frame
// of its image (see imagetable.h); multi-frame recipes draw a different
// frame for every index.
#include "glyphs.h"
#include "imagetable.h"

#include <QColor>
#include <QStringList>

namespace recipe {

// The images the bundle held before the skin.
Recipe aboutView();
Recipe menuArrow();
Recipe checkMark();
Recipe scissorsCursor();
Recipe eraserCursor();

// Backgrounds of the shell and the pages.
Recipe shellBackground(bool withLogo);
Recipe toolStrip();
Recipe area();
Recipe header();
Recipe sliderTrack();

// Tab strips: a selected and an unselected tab face; or a row of tabs whose
// frame i selects tab i, drawn as backgrounds, captions or both.
Recipe tabFace();
enum class TabParts { Background, Captions, Both };
Recipe tabRow(const QStringList& captions, TabParts parts);

// Two-frame buttons, off above on: gradient faces with a glyph or caption in
// black (or none, for the widgets that write their own caption). The on
// frame may show another glyph.
Recipe faceButton(Glyph off = Glyph::None, Glyph on = Glyph::None);
Recipe captionButton(const QString& caption);

// One-frame buttons of the tool strips, which write no text: a translucent
// face (the widget's press shade shows through) with a glyph and a caption.
Recipe toolButton(Glyph glyph, const QString& caption = QString());

// The four friendship states of the buddies tool strip.
Recipe buddyStates();

// Three-frame buttons, measured in image pixels by their widgets.
enum class ThreeFrames { DisabledOffOn, Flip, Drag };
Recipe threeFrameButton(Glyph glyph, ThreeFrames kind);

Recipe checkBox();
Recipe logoButton();
Recipe busyLight();
Recipe infoText();

// Strip backgrounds behind the track header and mixer strip panels.
Recipe trackStrip();
Recipe mixerStrip();

// Level meters: lit and unlit of equal size, segmented along the long side.
Recipe meter(bool lit);
Recipe segmentMeter(); // one frame per number of lit segments
Recipe activityLight(); // one frame per brightness

// Knobs: one frame per position, pan (from the centre) or level.
enum class KnobKind { Pan, Level };
Recipe knob(KnobKind kind);

// Fader handles with alpha; fader tracks with a groove along the long side.
Recipe handle();
Recipe faderTrack(const QRectF& groove);

// Label backgrounds of the plug-in panels.
Recipe labelBackground();

// Icons: a glyph alone; two-state icons (off above on); the presence marks;
// the branch marks; the sort buttons (descending above ascending).
Recipe icon(Glyph glyph, const QColor& colour);
Recipe iconOnFace(Glyph glyph);
Recipe stateIcon(Glyph glyph);
Recipe presence(bool online);
Recipe branch(bool open);
Recipe sortButtons();
Recipe badge(Glyph glyph);

} // namespace recipe
