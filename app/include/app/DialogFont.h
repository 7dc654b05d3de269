#pragma once
// The font of the program's dialogs, fixed so that texts fit the layout in
// dialog units on every machine.
#include <QFont>

namespace reviv {

inline QFont dialogFont() { return QFont(QStringLiteral("Liberation Sans"), 8); }

}  // namespace reviv
