#pragma once

// One symbol image: the round badge in the family's colour, the ring that
// tells push (dashed, like a push line) from pull (a circulating arrow, the
// pull sign of value stream maps), and the pictogram inside.

#include "elements/symbol_catalogue.h"

#include <QImage>
#include <QString>

namespace zv::resources {

constexpr int SYMBOL_IMAGE_SIZE = 256;

// A 256 × 256 RGBA image with transparent corners; `language` is "DE", "EN"
// or "ES" (each language has its folder; the pictures carry no words).
QImage render_symbol(const SymbolEntry& entry, ColorMode mode, const QString& language);

}  // namespace zv::resources
