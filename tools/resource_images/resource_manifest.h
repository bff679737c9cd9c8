#pragma once

// The images of the folder "Icons" and the documents of the folder
// "Beschreibungen": their file names and pixel sizes.

#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace zv::resources {

enum class IconKind { menu, save, zoom_in, zoom_out, search_start, search_stop, align, move_row,
                      flag_german, flag_british, flag_spanish };

struct IconEntry {
    IconKind kind;
    QString file;
    QSize size;
};

// The eleven images of the header, the text fields dialog and the flag selector.
const std::vector<IconEntry>& icon_catalogue();

// The window icon, an ICO file holding several sizes up to 256 × 256.
QString window_icon_file();
QString desktop_icon_file();
const std::vector<int>& window_icon_sizes();

// The three PDF topics, as the program names them in its file names.
const QStringList& document_topics();

// "QELT - <topic> - <LANGUAGE>.pdf"
QString document_file(const QString& topic, const QString& language);

// The Markdown source of a topic in one language, e.g.
// "operating-instructions.de.md", relative to the documents' source folder.
QString document_source_file(const QString& topic, const QString& language);

// The example value streams the main menu opens: the sample the manuals'
// figures show, one document per interface language, in the folder
// "Beispiele" of the resource folder.
QString example_folder();

// "Wertstrom-Beispiel_<language>.qelt", the language in lower case.
QString example_document_file(const QString& language);

// "de", "en", "es".
const QStringList& example_languages();

}  // namespace zv::resources
