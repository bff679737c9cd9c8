/*
 * Answers where the resource images and documents are named and how large the pictures are, from
 * fixed tables and small string builders. The tables are static locals, built on first call and
 * handed out by const reference, so a caller may keep the reference. The builders take any topic
 * or language without checking it against the lists and touch no file.
 */
#include "tools/resource_images/resource_manifest.h"

namespace zv::resources {

// The header icons stand beside 10-point texts; 24 pixels is the grid the
// icon font is drawn on, so the glyphs stay crisp.
const std::vector<IconEntry>& icon_catalogue() {
    static const QSize header(24, 24);
    static const std::vector<IconEntry> icons{
        {IconKind::menu, "Icon_Menu_small.png", header},
        {IconKind::save, "Icon_Save_small.png", header},
        {IconKind::zoom_in, "Icon_Plus_small.png", header},
        {IconKind::zoom_out, "Icon_Minus_small.png", header},
        {IconKind::search_start, "Icon_Play_small.png", header},
        {IconKind::search_stop, "Icon_Pause_small.png", header},
        {IconKind::align, "Icon_AlignTop_small.png", header},
        {IconKind::move_row, "Icon_MoveRow_64x64.png", QSize(64, 64)},
        {IconKind::flag_german, "Icon_Flag_German_48x48.png", QSize(48, 48)},
        {IconKind::flag_british, "Icon_Flag_British_48x48.png", QSize(48, 48)},
        {IconKind::flag_spanish, "Icon_Flag_Spain_48x48.png", QSize(48, 48)},
    };
    return icons;
}

QString window_icon_file() { return "QELT-Desktop-Icon_V05_256x256.ico"; }

// The same icon for desktop menus and file managers, which take PNG.
QString desktop_icon_file() { return "QELT-Desktop-Icon_V05_256x256.png"; }

const std::vector<int>& window_icon_sizes() {
    static const std::vector<int> sizes{16, 24, 32, 48, 64, 256};
    return sizes;
}

const QStringList& document_topics() {
    static const QStringList topics{"Operating Instructions", "Overview Symbols", "Terms of Use and Privacy"};
    return topics;
}

// Fills both placeholders in one pass, so a percent sign inside a topic is not expanded again.
// "Overview Symbols" with "de" gives "QELT - Overview Symbols - DE.pdf".
QString document_file(const QString& topic, const QString& language) {
    return QString("QELT - %1 - %2.pdf").arg(topic, language.toUpper());
}

// Derives the name from the same topic string as document_file, but with the language in lower
// case: "Terms of Use and Privacy" with "DE" becomes "terms-of-use-and-privacy.de.md". Renaming a
// topic therefore changes both names.
QString document_source_file(const QString& topic, const QString& language) {
    const QString slug = topic.toLower().replace(' ', '-');
    return QString("%1.%2.md").arg(slug, language.toLower());
}

QString example_folder() { return "Beispiele"; }

QString example_document_file(const QString& language) {
    return QString("Wertstrom-Beispiel_%1.qelt").arg(language.toLower());
}

const QStringList& example_languages() {
    static const QStringList languages{"de", "en", "es"};
    return languages;
}

}  // namespace zv::resources
