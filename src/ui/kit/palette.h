#pragma once

#include "state/color.h"
#include "state/system_color.h"

#include <QColor>
#include <QString>

// The windows' colours. The signal colours (SystemColor) and the cards'
// defaults (Color) sit in state/, since the cards paint them too; what only
// the windows use is here.
namespace Palette {

// The default accent, where a window marks what is open or selected.
inline QColor accent() {
    return Color::fromHex(Color::defaultAccentHex);
}

// A closed row of a list (providers, characters): a faint shade on any theme.
inline const QColor rowFill{0, 0, 0, 26};
// A warning that still lets the user go on.
inline const QColor warningOrange{0xE5, 0x8A, 0x00};
// A failed install or removal of the companion.
inline const QColor alertRed{0xE5, 0x48, 0x4D};

// A colour as style sheets write it, alpha included.
inline QString css(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

}  // namespace Palette
