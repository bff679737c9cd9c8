// Generates the images and documents of the resource folder: the folders
// "Icons", "Symbole" and "Beschreibungen". The documents come in a second
// step, because the figures of the operating instructions are drawn by the
// program, which needs the icons and symbols first.
//
//   zv_resource_generator images <resource folder>
//   zv_resource_generator documents <resource folder> <documents source folder> <translation table> <figures folder>

#include "elements/symbol_catalogue.h"
#include "tools/resource_images/ico_writer.h"
#include "tools/resource_images/icon_painter.h"
#include "tools/resource_images/drawing_kit.h"
#include "tools/resource_images/pdf_document.h"
#include "tools/resource_images/resource_manifest.h"
#include "tools/resource_images/symbol_overview.h"
#include "tools/resource_images/symbol_painter.h"
#include "tools/resource_images/translation_table.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <cstdio>

namespace zv::resources {
namespace {

// Always returns false, so a step can report its message and give up in one statement, as in
// `return fail(...)`. The false then travels up the callers to main, which turns it into exit code
// 1.
bool fail(const QString& message) {
    std::fprintf(stderr, "resource generator: %s\n", qPrintable(message));
    return false;
}

bool save_png(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) return fail(QString("cannot write %1").arg(path));
    return true;
}

// mkpath also creates missing parent folders and succeeds when the folder already exists, so
// nested paths such as "Symbole/<language>/<mode>" need only one call.
bool make_folder(const QString& path) {
    if (!QDir().mkpath(path)) return fail(QString("cannot create %1").arg(path));
    return true;
}

// The generated folders hold exactly what the catalogues name: files left
// from an earlier catalogue go.
bool clear_generated_folders(const QDir& resources, const QStringList& folders) {
    for (const QString& folder : folders) {
        // A folder that doesn't exist yet counts as cleared, so a first run passes. The folder
        // itself is removed along with its contents, which is why each writer calls make_folder
        // before it saves anything.
        QDir generated(resources.filePath(folder));
        if (generated.exists() && !generated.removeRecursively()) {
            return fail(QString("cannot clear %1").arg(generated.path()));
        }
    }
    return true;
}

bool write_icons(const QDir& resources) {
    const QString folder = resources.filePath("Icons");
    if (!make_folder(folder)) return false;
    for (const IconEntry& icon : icon_catalogue()) {
        if (!save_png(render_icon(icon.kind, icon.size), QDir(folder).filePath(icon.file))) return false;
        // The header's small icons also at twice their size, for dense screens.
        if (!icon.file.endsWith(QStringLiteral("_small.png"))) continue;
        QString dense = icon.file;
        dense.insert(dense.lastIndexOf(u'.'), QStringLiteral("@2x"));
        if (!save_png(render_icon(icon.kind, icon.size * 2), QDir(folder).filePath(dense))) return false;
    }
    // The order of window_icon_sizes() matters: its last size also becomes the desktop PNG below.
    // The list must not be empty, because back() needs an element, and write_ico limits each size
    // to 256 pixels.
    std::vector<QImage> sizes;
    for (const int size : window_icon_sizes()) sizes.push_back(render_window_icon(size));
    QString error;
    if (!write_ico(QDir(folder).filePath(window_icon_file()), sizes, &error)) return fail(error);
    return save_png(sizes.back(), QDir(folder).filePath(desktop_icon_file()));
}

bool write_symbols(const QDir& resources) {
    for (const QString& language : interface_languages()) {
        for (const ColorMode mode : {ColorMode::color, ColorMode::white}) {
            const QString folder = resources.filePath(QString("Symbole/%1/%2").arg(language, color_mode_folder(mode)));
            if (!make_folder(folder)) return false;
            // Starts empty for each language and mode, since every such folder needs its own full
            // set. Where entries share a file name, the first one in the catalogue supplies the
            // picture.
            QSet<QString> written;
            for (const SymbolEntry& entry : symbol_catalogue()) {
                const QString& file = mode == ColorMode::color ? entry.color_file : entry.white_file;
                if (written.contains(file)) continue;  // the unclear keys share their white file
                written.insert(file);
                if (!save_png(render_symbol(entry, mode, language), QDir(folder).filePath(file))) return false;
            }
        }
    }
    return true;
}

bool write_documents(const QDir& resources, const QDir& sources, const TranslationTable& translations,
                     const QDir& figures) {
    const QString folder = resources.filePath("Beschreibungen");
    if (!make_folder(folder)) return false;
    for (const QString& topic : document_topics()) {
        for (const QString& language : interface_languages()) {
            const QString source_path = sources.filePath(document_source_file(topic, language));
            QFile source(source_path);
            if (!source.open(QIODevice::ReadOnly)) return fail(QString("cannot read %1").arg(source_path));

            // The empty braces stand for the directives callback, which is set next. Figures are
            // looked up in a lower-case language folder, so "DE" reads from "de".
            PdfDocumentSource document{QString::fromUtf8(source.readAll()), language, {},
                                       figures.filePath(language.toLower())};
            // Called for each directive line: "{{symbols:abc}}" arrives as name "symbols" and
            // argument "abc". Returning false makes write_pdf_document fail. It may lay the
            // document out several times, each time from an empty one, so the callback must give
            // the same table on every call. The captured references stay valid because the call
            // ends within this iteration.
            document.directives = [&](QTextCursor& cursor, const QString& name, const QString& argument) {
                return name == "symbols" && insert_symbol_table(cursor, argument, language, translations);
            };
            QString error;
            const QString pdf = QDir(folder).filePath(document_file(topic, language));
            if (!write_pdf_document(document, pdf, &error)) return fail(QString("%1: %2").arg(source_path, error));
        }
    }
    return true;
}

}  // namespace
}  // namespace zv::resources

int main(int argc, char** argv) {
    using namespace zv::resources;
    // Must happen before QGuiApplication is constructed, since that is when the platform plugin is
    // chosen. "offscreen" lets the generator run without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const bool images = arguments.size() == 3 && arguments[1] == "images";
    const bool documents = arguments.size() == 6 && arguments[1] == "documents";
    if (!images && !documents) {
        std::fprintf(stderr,
                     "usage: %s images <resource folder>\n"
                     "       %s documents <resource folder> <documents source folder> <translation table> "
                     "<figures folder>\n",
                     argv[0], argv[0]);
        // Exit code 2 marks a wrong command line, 1 a failed run.
        return 2;
    }
    QString error;
    // Comes after the application object, which Qt's font database needs, and before any drawing,
    // because icon_font relies on the family name stored here.
    if (!load_fonts(&error)) {
        std::fprintf(stderr, "resource generator: %s\n", qPrintable(error));
        return 1;
    }
    const QDir resources(arguments[2]);
    if (images) {
        // The && chain fixes the order: clearing comes first, and a failed step skips the rest.
        // "Beschreibungen" is left alone, so existing documents survive an images run.
        const bool ok = clear_generated_folders(resources, {"Icons", "Symbole"}) && write_icons(resources) &&
                        write_symbols(resources);
        return ok ? 0 : 1;
    }
    const TranslationTable translations = TranslationTable::read(arguments[4]);
    // Only a warning: the documents are still written.
    if (translations.empty()) {
        std::fprintf(stderr, "resource generator: no translations in %s; symbol names fall back to keys\n",
                     qPrintable(arguments[4]));
    }
    // Clears only the documents folder, leaving the icons and symbols of the first step in place.
    // A failure partway leaves the PDFs finished so far.
    const bool ok = clear_generated_folders(resources, {"Beschreibungen"}) &&
                    write_documents(resources, QDir(arguments[3]), translations, QDir(arguments[5]));
    return ok ? 0 : 1;
}
