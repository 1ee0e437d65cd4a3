#pragma once

#include <QString>

// Attribute names and flag words of the skin's "item" and "guiObject"
// elements that several item types read.
namespace panelattr {

inline const QString type = QStringLiteral("type");
inline const QString name = QStringLiteral("name");
inline const QString x = QStringLiteral("x");
inline const QString y = QStringLiteral("y");
inline const QString value = QStringLiteral("value");
inline const QString condition = QStringLiteral("condition");
inline const QString toolTip = QStringLiteral("toolTip");
inline const QString text = QStringLiteral("text");
inline const QString fileName = QStringLiteral("fileName");
inline const QString width = QStringLiteral("width");
inline const QString height = QStringLiteral("height");
inline const QString numMaps = QStringLiteral("numMaps");
inline const QString horizontal = QStringLiteral("horizontal");
inline const QString pushStyle = QStringLiteral("pushStyle");
inline const QString mouseDisabled = QStringLiteral("mouseDisabled");
inline const QString disabledOpacity = QStringLiteral("disabledOpacity");
inline const QString faderBack = QStringLiteral("faderBack");
inline const QString faderHandle = QStringLiteral("faderHandle");
inline const QString backgroundColor = QStringLiteral("backgroundColor");

// Panels always ask their owner for a value with this index.
inline constexpr int valueIndex = 0;

// Flag words.
inline const QString trueWord = QStringLiteral("true");
inline const QString falseWord = QStringLiteral("false");

} // namespace panelattr
