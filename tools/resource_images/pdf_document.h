#pragma once

// Renders a Markdown text as an A4 PDF: a title, headings, readable body
// text, tables, a footer with the title and page numbers. Lines that read
// "{{name:argument}}" are handed to a callback that inserts generated
// content (the symbol tables of the symbol overview) at that place. A line
// that is only an image, "![caption](file.png)", becomes a figure: the image
// from the figure folder, centred, with the caption below it. A figure whose
// file is missing fails the document.

#include <QString>
#include <QTextCursor>
#include <QTextFormat>
#include <functional>

namespace zv::resources {

// Marks a table inserted by a directive: it keeps the look it was given, and
// none of its rows is split across two pages.
constexpr int GENERATED_TABLE_PROPERTY = QTextFormat::UserProperty;
// Marks the table that holds a figure and its caption, which stay together.
constexpr int FIGURE_TABLE_PROPERTY = QTextFormat::UserProperty + 1;

using DirectiveHandler = std::function<bool(QTextCursor& cursor, const QString& name, const QString& argument)>;

struct PdfDocumentSource {
    QString markdown;
    QString language;  // "DE", "EN" or "ES": the footer's page label
    DirectiveHandler directives;
    QString figure_folder;  // where the figures' files lie
};

bool write_pdf_document(const PdfDocumentSource& source, const QString& pdf_path, QString* error);

}  // namespace zv::resources
