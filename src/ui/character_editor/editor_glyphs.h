#pragma once

#include <QColor>
#include <QIcon>

// The small drawn symbols of the character editor's buttons, the same under
// every desktop theme.
namespace EditorGlyphs {

// An outlined bin.
QIcon trash(const QColor& color, int size);
// A filled disc with a check mark cut out.
QIcon checkDisc(const QColor& color, int size);
// A filled disc with a cross cut out.
QIcon crossDisc(const QColor& color, int size);

}  // namespace EditorGlyphs
