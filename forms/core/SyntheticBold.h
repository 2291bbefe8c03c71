// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bold for faces that have no bold style of their own (the chancery face that
// stands in for Monotype Corsiva has only one). Such a face is asked for at
// its own heaviest weight, so the font engine never emboldens it on its own
// and the look does not depend on which of the face's files it loads; we then
// draw each glyph one pixel wider (a second time, one pixel to the right) and
// advance it one pixel further, the way the classic desktop synthesised bold.
// Faces with a bold style get their bold from the font, never both.

#include <QFont>

class QPainter;
class QRect;
class QString;

// What synthesised bold adds to a glyph's ink and to its advance, in pixels.
inline constexpr int SyntheticBoldWidth = 1;

// Whether the installed `family` has a style of bold weight or heavier. A
// family that is not installed counts as having one: the face that stands in
// for it decides.
bool FaceHasBold(const QString& family);

// The weight of the heaviest style the family has, for a bold request that
// the face cannot meet.
int HeaviestWeight(const QString& family);

// Draws `text` as QPainter::drawText does with the painter's font and pen;
// `emboldened` draws it a second time, SyntheticBoldWidth to the right.
void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text,
              bool emboldened);
