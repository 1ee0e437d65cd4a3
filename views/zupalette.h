#pragma once

#include <QColor>

// The named colours the editor and collaboration views share. All opaque,
// never changed.
namespace ZuPalette {

// Greys of frames, rulers and lines.
constexpr QColor darkGrey{90, 90, 90};
constexpr QColor charcoal{50, 50, 50};
constexpr QColor paleGrey{240, 240, 240};
constexpr QColor silverGrey{180, 180, 180};

// Slide view and colour button greys; they always travel together.
constexpr QColor buttonGrey1{122, 127, 130};
constexpr QColor buttonGrey2{146, 150, 153};
constexpr QColor buttonGrey3{211, 215, 217};
constexpr QColor buttonGrey4{248, 251, 254};

constexpr QColor lineGrey{90, 96, 102};
constexpr QColor separatorGrey{55, 55, 55};
constexpr QColor selectionSlate{47, 56, 65};
constexpr QColor accentBlue{0, 166, 255};

// Light and dark ends of the highlight gradients.
constexpr QColor tealLight{13, 219, 216};
constexpr QColor tealDark{13, 189, 186};
constexpr QColor pinkLight{230, 119, 242};
constexpr QColor pinkDark{230, 89, 212};
constexpr QColor orangeLight{207, 142, 44};
constexpr QColor orangeDark{207, 112, 14};

// Text of the collaboration lists; same value as paleGrey, kept apart.
constexpr QColor textWhite{240, 240, 240};

// Row text of the list views.
constexpr QColor listText{230, 230, 230};
constexpr QColor listTextFriend{60, 217, 208};
constexpr QColor listTextOneSided{232, 158, 239};

} // namespace ZuPalette
