/*
 * Expands a compact table of six numbered families into the full list of symbol keys, each with
 * its picture file for the two colour modes. The family table supplies the word parts,
 * build_catalogue puts the keys without number in front and numbers the family names by their
 * index, and symbol_catalogue keeps the result for later calls. Lookup by key and the file list
 * per mode are plain scans over that one list.
 */
#include "elements/symbol_catalogue.h"

#include <array>

namespace zv {
namespace {

struct NumberedFamily {
    const char* key;
    const char* file_word;
    SymbolFamily family;
    QStringList names;  // index = NN
};

// Push and pull share their names except at 00 (and 11 for information).
const std::array<NumberedFamily, 6>& numbered_families() {
    // Seventeen names that follow a family's own entry 00, so Ship gets number 01 and Humanoid 17.
    // Inserting or reordering a name shifts the numbers behind it, and with them the keys stored
    // in documents.
    static const QStringList material_tail{
        "Ship", "Airplane", "Train", "Truck", "E-Trolly", "Forklift", "Reach Truck", "Milk Run", "AGV",
        "Overhead Conveyor", "Belt Conveyor", "Roller Conveyor", "Robot Arm", "Pallet Jack", "Hand Cart",
        "Manual Carry", "Humanoid"};
    // Eleven names for 00 to 10. The single word joined between this list and info_tail takes
    // number 11, which puts the tail at 12 to 16.
    static const QStringList info_head{"SAME",    "IT Connection", "Email",   "Paper",  "Phone",
                                       "Messenger", "OneNote-Teams", "Excel", "Meeting", "Go&See",
                                       "Heijunka Board"};
    static const QStringList info_tail{"Signal Kanban", "Production Kanban", "Withdrawal Kanban", "Kanban Box",
                                       "Kanban Bundling"};
    static const std::array<NumberedFamily, 6> families{{
        {"push_material", "Push-Material", SymbolFamily::push_material, QStringList{"SAME"} + material_tail},
        {"pull_material", "Pull-Material", SymbolFamily::pull_material, QStringList{"GLEICH"} + material_tail},
        {"push_info", "Push-Info", SymbolFamily::push_info, info_head + QStringList{"Kanban Objekt"} + info_tail},
        {"pull_info", "Pull-Info", SymbolFamily::pull_info, info_head + QStringList{"Kanban Object"} + info_tail},
        {"rhomb_material", "Material-Rhomb", SymbolFamily::rhomb_material,
         {"SAME", "Warehouse", "Supermarket", "Official Buffer", "Wild Storage", "Picking", "Unpacking", "Packing"}},
        {"rhomb_information", "Information-Rhomb", SymbolFamily::rhomb_information,
         {"SAME", "Kanban Box", "Kanban Bundling", "Heijunka Board"}},
    }};
    return families;
}

std::vector<SymbolEntry> build_catalogue() {
    const QString unclear_white = "QELT-Symbol round UNCLEAR 256x256 white.png";
    const QString connector_file = "QELT-Symbol round Connector simple 256x256.png";
    std::vector<SymbolEntry> entries{
        {"unklar_blau", SymbolFamily::unclear_material, -1, {}, "QELT-Symbol round UNCLEAR 256x256 blue.png",
         unclear_white},
        {"unklar_gelb", SymbolFamily::unclear_information, -1, {}, "QELT-Symbol round UNCLEAR 256x256 yellow.png",
         unclear_white},
        {"unklar_grau", SymbolFamily::unclear_box, -1, {}, "QELT-Symbol round UNCLEAR 256x256 grey.png",
         unclear_white},
        {"verbinder", SymbolFamily::box_connector, -1, {}, connector_file, connector_file},
    };
    for (const NumberedFamily& family : numbered_families()) {
        for (int number = 0; number < family.names.size(); ++number) {
            const QString nn = QString::number(number).rightJustified(2, '0');
            const QString& name = family.names[number];
            // Index 5 of push_material gives "QELT-Symbol round Push-Material 05 E-Trolly
            // 256x256.png". Passing the three parts in one arg call keeps a percent sign inside a
            // part from being read as a placeholder.
            const QString file =
                QString("QELT-Symbol round %1 %2 %3 256x256.png").arg(family.file_word, nn, name);
            // Numbered symbols have the same file name in both modes; only the folder tells the
            // two pictures apart.
            entries.push_back({QString("%1_%2").arg(family.key, nn), family.family, number, name, file, file});
        }
    }
    return entries;
}

}  // namespace

const std::vector<SymbolEntry>& symbol_catalogue() {
    // Built on the first call and const from then on, so the entry pointers find_symbol_entry
    // hands out stay valid.
    static const std::vector<SymbolEntry> catalogue = build_catalogue();
    return catalogue;
}

const QStringList& interface_languages() {
    static const QStringList languages{"DE", "EN", "ES"};
    return languages;
}

QString color_mode_folder(ColorMode mode) { return mode == ColorMode::color ? "color" : "white"; }

const SymbolEntry* find_symbol_entry(QStringView key) {
    for (const SymbolEntry& entry : symbol_catalogue()) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

QStringList symbol_files(ColorMode mode) {
    QStringList files;
    for (const SymbolEntry& entry : symbol_catalogue()) {
        const QString& file = mode == ColorMode::color ? entry.color_file : entry.white_file;
        // Keeps the first occurrence, so the files stay in catalogue order. The 86 keys give 86
        // files in colour mode and 84 in white mode.
        if (!files.contains(file)) files.append(file);
    }
    return files;
}

}  // namespace zv
