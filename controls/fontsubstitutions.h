#pragma once

// The controls and views name the families of their design ("Verdana",
// "Sansa Std Normal", "Segoe UI", "Arial", "PT sans"); this maps each to
// "DejaVu Sans", the face every installation has, through Qt's font
// substitution table. The start-up and the test main call it once before
// any widget is made; calling it again changes nothing.
void installFontSubstitutions();
