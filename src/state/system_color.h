#pragma once

#include <QColor>

// The desktop's signal colours, each in one place. Most come in two shades:
// the plain one and a brighter one ("Dark") that keeps its contrast on dark
// backgrounds; a view picks the shade its design asks for.
namespace SystemColor {

inline const QColor green{52, 199, 89};
inline const QColor red{255, 59, 48};
inline const QColor redDark{255, 69, 58};
inline const QColor blue{0, 122, 255};
inline const QColor blueDark{10, 132, 255};
inline const QColor orange{255, 149, 0};
inline const QColor orangeDark{255, 159, 10};
inline const QColor yellow{255, 204, 0};
inline const QColor cyan{50, 173, 230};
inline const QColor purple{175, 82, 222};

}  // namespace SystemColor
