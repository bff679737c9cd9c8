#pragma once

// The connector and rhomb symbol catalogue as the resource folder holds it:
// every key, the family it belongs to and its file name per colour mode.
// The keys are stored in documents, so this table is part of the file format.
// The program loads from it, the resource generator draws from it and the
// resource check verifies against it; it needs nothing beyond QtCore so the
// generator can compile it on its own.

#include <QString>
#include <QStringList>
#include <vector>

namespace zv {

// What a symbol's picture is drawn around; decides badge colour and ring style.
enum class SymbolFamily {
    unclear_material,     // unklar_blau
    unclear_information,  // unklar_gelb
    unclear_box,          // unklar_grau
    box_connector,        // verbinder
    push_material,
    pull_material,
    push_info,
    pull_info,
    rhomb_material,
    rhomb_information,
};

struct SymbolEntry {
    QString key;          // e.g. "push_material_05"
    SymbolFamily family;
    int number = -1;      // NN of numbered keys, -1 otherwise
    QString name;         // the name part of a numbered file name, e.g. "E-Trolly"
    QString color_file;   // file in the folder "color"
    QString white_file;   // file in the folder "white"
};

// All keys, in catalogue order: the four keys without number, then the six
// numbered families.
const std::vector<SymbolEntry>& symbol_catalogue();

enum class ColorMode { color, white };

const QStringList& interface_languages();  // "DE", "EN", "ES"
QString color_mode_folder(ColorMode mode);  // "color" / "white"

// The entry of a key, or null for a key the catalogue does not know.
const SymbolEntry* find_symbol_entry(QStringView key);

// The distinct files of one folder Symbole/<language>/<mode> (the three
// unclear keys share one file in mode "white").
QStringList symbol_files(ColorMode mode);

}  // namespace zv
