#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The pixel font every card is drawn in. Cards ask for the family
// "PressStart2P"; registration maps that name onto the installed font file,
// and without the file onto a monospace font.
namespace PixelFont {

inline constexpr const char* familyName = "PressStart2P";

// <exe dir>/resources/fonts, then <exe dir>/../share/zuv-notch-ui/fonts.
QStringList defaultFontDirectories();

// Registers "PressStart2P-Regular.ttf" from the first directory that has it.
// Returns false (and installs the monospace substitution) when none does.
bool registerFont(const QStringList& directories = defaultFontDirectories());

// The pixel font at a size in logical pixels.
QFont font(double pixelSize);

}  // namespace PixelFont
