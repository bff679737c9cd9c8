#include "tools/resource_images/pdf_document.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <functional>
#include <limits>
#include <memory>

namespace zv::resources {
namespace {

// The document is laid out at 96 dots per inch whatever the platform says,
// so that the pages look the same on every machine.
constexpr qreal LAYOUT_DPI = 96.0;
constexpr qreal MM = LAYOUT_DPI / 25.4;
const QSizeF PAGE(210 * MM, 297 * MM);
constexpr qreal MARGIN_LEFT = 24 * MM;
constexpr qreal MARGIN_RIGHT = 24 * MM;
constexpr qreal MARGIN_TOP = 22 * MM;
constexpr qreal MARGIN_BOTTOM = 24 * MM;

const QColor HEADING_COLOR("#1f4e8c");
const QColor SUBHEADING_COLOR("#2e3b4a");
const QColor TEXT_COLOR("#22272e");
const QColor FOOTER_COLOR("#6b7785");
const QColor RULE_COLOR("#d5dde6");
const QColor ACCENT("#2f6db3");
const QColor TABLE_BORDER("#c8d3e0");
const QColor TABLE_HEADER("#eaf1fa");

QString page_label(const QString& language, int page, int pages) {
    const QString pattern = language == "DE" ? "Seite %1 von %2" : language == "ES" ? "Página %1 de %2" : "Page %1 of %2";
    return pattern.arg(page).arg(pages);
}

QFont body_font(qreal point_size, QFont::Weight weight = QFont::Normal) {
    QFont font("Open Sans");
    font.setPointSizeF(point_size);
    font.setWeight(weight);
    // Without shaping no ligatures are formed, so that "fl" and "fi" stay two
    // letters and the text copies and searches as written.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

qreal content_width() { return PAGE.width() - MARGIN_LEFT - MARGIN_RIGHT; }
qreal content_height() { return PAGE.height() - MARGIN_TOP - MARGIN_BOTTOM; }

// "![caption](file.png)" alone on a line.
const char* const FIGURE_LINE = R"(^!\[([^\]]*)\]\(([^)\s]+)\)\s*$)";

// A figure as a one-cell table, so that the page-break rule for generated
// tables keeps the image and its caption on one page. The image keeps the
// size its resolution gives (figures are drawn at a multiple of the screen's
// pixels), narrowed to the text width, times `scale`.
bool insert_figure(QTextDocument& document, QTextCursor& cursor, const QString& caption, const QString& file,
                   qreal scale, const PdfDocumentSource& source, QString* error) {
    const QString path = source.figure_folder.isEmpty() ? QString() : QDir(source.figure_folder).filePath(file);
    const QImage image(path);
    if (image.isNull()) {
        if (error) *error = QString("figure %1 not found in %2").arg(file, source.figure_folder);
        return false;
    }
    const qreal dpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : LAYOUT_DPI;
    QSizeF size = QSizeF(image.size()) * (LAYOUT_DPI / dpi);
    if (size.width() > content_width()) size *= content_width() / size.width();
    size *= scale;

    const QString name = "figure:" + file;
    document.addResource(QTextDocument::ImageResource, QUrl(name), image);

    QTextTableFormat format;
    format.setProperty(GENERATED_TABLE_PROPERTY, true);
    format.setProperty(FIGURE_TABLE_PROPERTY, file);
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellPadding(0);
    format.setCellSpacing(0);
    format.setAlignment(Qt::AlignHCenter);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(6);
    format.setBottomMargin(10);
    QTextTable* table = cursor.insertTable(1, 1, format);

    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cell.setBlockFormat(centred);
    QTextImageFormat picture;
    picture.setName(name);
    picture.setWidth(size.width());
    picture.setHeight(size.height());
    cell.insertImage(picture);

    QTextBlockFormat caption_block = centred;
    caption_block.setTopMargin(4);
    QTextCharFormat caption_format;
    caption_format.setFont(body_font(9));
    caption_format.setFontItalic(true);
    caption_format.setForeground(SUBHEADING_COLOR);
    cell.insertBlock(caption_block, caption_format);
    cell.insertText(caption, caption_format);
    cursor.movePosition(QTextCursor::End);
    return true;
}

// Appends the Markdown text, handing directive lines to the callback and
// turning image lines into figures.
using FigureScales = QHash<QString, qreal>;  // figure file -> scale, 1 where absent

bool append_source(QTextDocument& document, const QString& markdown, const FigureScales& scales,
                   const PdfDocumentSource& source, QString* error) {
    static const QRegularExpression directive(R"(^\{\{(\w+):([\w-]+)\}\}\s*$)");
    static const QRegularExpression figure(FIGURE_LINE);
    QTextCursor cursor(&document);
    QString chunk;
    auto flush = [&] {
        if (chunk.trimmed().isEmpty()) return;
        cursor.movePosition(QTextCursor::End);
        cursor.insertMarkdown(chunk, QTextDocument::MarkdownDialectGitHub);
        chunk.clear();
    };
    for (const QString& line : markdown.split('\n')) {
        if (const QRegularExpressionMatch image = figure.match(line); image.hasMatch()) {
            flush();
            cursor.movePosition(QTextCursor::End);
            if (!insert_figure(document, cursor, image.captured(1).trimmed(), image.captured(2),
                               scales.value(image.captured(2), 1.0), source, error))
                return false;
            continue;
        }
        const QRegularExpressionMatch match = directive.match(line);
        if (!match.hasMatch()) {
            chunk += line + '\n';
            continue;
        }
        flush();
        cursor.movePosition(QTextCursor::End);
        if (!source.directives || !source.directives(cursor, match.captured(1), match.captured(2))) {
            if (error) *error = QString("unknown directive: %1").arg(line.trimmed());
            return false;
        }
    }
    flush();
    return true;
}

QString document_title(const QString& markdown) {
    for (const QString& line : markdown.split('\n')) {
        if (line.startsWith("# ")) return line.mid(2).trimmed();
    }
    return {};
}

void set_fragment_format(const QTextBlock& block, qreal point_size, QFont::Weight weight, const QColor& color) {
    // Collected first: changing a format can merge fragments under the iterator.
    struct Span { int position; int length; QTextCharFormat format; };
    QList<Span> spans;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        spans.append({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    }
    QTextCursor cursor(block);
    for (Span& span : spans) {
        span.format.clearProperty(QTextFormat::FontSizeAdjustment);
        span.format.setFontPointSize(point_size);
        span.format.setFontWeight(weight);
        span.format.setForeground(color);
        cursor.setPosition(span.position);
        cursor.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

// Heading sizes and spacing, body line height; Markdown gives only relative sizes.
void style_blocks(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        QTextCursor cursor(block);
        const QTextTable* table = cursor.currentTable();
        if (table && table->format().hasProperty(FIGURE_TABLE_PROPERTY)) continue;  // styled when inserted
        const bool in_table = table != nullptr;
        switch (format.headingLevel()) {
        case 1:
            format.setTopMargin(0);
            format.setBottomMargin(14);
            cursor.setBlockFormat(format);
            set_fragment_format(block, 22, QFont::Bold, HEADING_COLOR);
            break;
        case 2:
            format.setTopMargin(20);
            format.setBottomMargin(6);
            cursor.setBlockFormat(format);
            set_fragment_format(block, 14.5, QFont::Bold, HEADING_COLOR);
            break;
        case 3:
            format.setTopMargin(12);
            format.setBottomMargin(4);
            cursor.setBlockFormat(format);
            set_fragment_format(block, 11.5, QFont::Bold, SUBHEADING_COLOR);
            break;
        default:
            format.setLineHeight(in_table ? 100 : 128, QTextBlockFormat::ProportionalHeight);
            format.setTopMargin(in_table ? 0 : format.topMargin());
            format.setBottomMargin(in_table ? 0 : 5);
            cursor.setBlockFormat(format);
            break;
        }
    }
}

void style_tables(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child); table && !table->format().hasProperty(GENERATED_TABLE_PROPERTY)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.6);
            format.setBorderBrush(TABLE_BORDER);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(false);
            format.setCellPadding(5);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setTopMargin(4);
            format.setBottomMargin(8);
            format.setHeaderRowCount(1);
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCharFormat cell_format = cell.format();
                cell_format.setBackground(TABLE_HEADER);
                cell.setFormat(cell_format);
            }
        }
        style_tables(child);
    }
}

int page_of(qreal y) { return static_cast<int>(y / PAGE.height()); }
qreal content_bottom_of_page(int page) { return (page + 1) * PAGE.height() - MARGIN_BOTTOM; }

// A place where the page break falls badly, and how to move it.
struct Offence {
    int position = std::numeric_limits<int>::max();  // in the document, to fix the first one first
    std::function<void()> fix;
};

// A heading must not be the last thing on a page: it moves to the next page
// when too little of what follows it would stand below it.
Offence first_orphaned_heading(QTextDocument& document) {
    const qreal needed_below = 90.0;  // about three lines of body text
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() < 2 || format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
        const QRectF rect = document.documentLayout()->blockBoundingRect(block);
        if (rect.bottom() + needed_below <= content_bottom_of_page(page_of(rect.top()))) continue;
        return {block.position(), [block, format]() mutable {
                    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    QTextCursor(block).setBlockFormat(format);
                }};
    }
    return {};
}

QList<QTextTable*> generated_tables(QTextFrame* frame) {
    QList<QTextTable*> tables;
    for (QTextFrame* child : frame->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        if (table && table->format().hasProperty(GENERATED_TABLE_PROPERTY)) tables.append(table);
        tables += generated_tables(child);
    }
    return tables;
}

// A generated table row that runs over the end of a page is pushed onto the
// next one by padding its cells at the top.
Offence first_split_table_row(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextTable* table : generated_tables(document.rootFrame())) {
        for (int row = 0; row < table->rows(); ++row) {
            qreal top = std::numeric_limits<qreal>::max(), bottom = 0;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                top = qMin(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
                bottom = qMax(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
            }
            const int page = page_of(top);
            if (bottom <= content_bottom_of_page(page)) continue;
            // Just past the page's end is enough: the layout then starts the
            // cell contents on the next page by itself.
            const qreal shift = content_bottom_of_page(page) - top + 1.0;
            return {table->cellAt(row, 0).firstPosition(), [table, row, shift] {
                        for (int column = 0; column < table->columns(); ++column) {
                            QTextTableCell cell = table->cellAt(row, column);
                            QTextTableCellFormat format = cell.format().toTableCellFormat();
                            format.setTopPadding(format.topPadding() + shift);
                            cell.setFormat(format);
                        }
                    }};
        }
    }
    return {};
}

qreal block_bottom(QAbstractTextDocumentLayout* layout, const QTextTable* table) {
    qreal bottom = 0;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(table->rows() - 1, column);
        bottom = qMax(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
    }
    return bottom;
}

// A generated table stays on one page with the heading that introduces it:
// when the two would be parted, the heading starts a new page. A section
// longer than a page is left to the row rule.
Offence first_parted_section(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextTable* table : generated_tables(document.rootFrame())) {
        // A figure only keeps itself together; its section may break before it.
        if (table->format().hasProperty(FIGURE_TABLE_PROPERTY)) continue;
        QTextBlock heading = document.findBlock(table->firstPosition() - 1);
        while (heading.isValid() && heading.blockFormat().headingLevel() != 2) heading = heading.previous();
        if (!heading.isValid()) continue;
        QTextBlockFormat format = heading.blockFormat();
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
        const qreal top = layout->blockBoundingRect(heading).top();
        const qreal bottom = block_bottom(layout, table);
        if (bottom <= content_bottom_of_page(page_of(top))) continue;
        if (bottom - top > PAGE.height() - MARGIN_TOP - MARGIN_BOTTOM) continue;
        return {heading.position(), [heading, format]() mutable {
                    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    QTextCursor(heading).setBlockFormat(format);
                }};
    }
    return {};
}

// A table's heading row must not stand at a page's foot without its rows:
// it keeps two of them on its page, or the one it has. When they would be
// parted, the table starts on the next page. Generated tables follow their
// own rules; a table too tall for that is left to the layout.
Offence first_stranded_table_heading(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    std::function<Offence(QTextFrame*)> search = [&](QTextFrame* frame) -> Offence {
        for (QTextFrame* child : frame->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table && !table->format().hasProperty(GENERATED_TABLE_PROPERTY) && table->rows() >= 2 &&
                table->format().headerRowCount() >= 1) {
                const int kept = qMin(2, table->rows() - 1);
                qreal top = std::numeric_limits<qreal>::max(), bottom = 0;
                for (int column = 0; column < table->columns(); ++column) {
                    top = qMin(top, layout->blockBoundingRect(table->cellAt(0, column).firstCursorPosition().block()).top());
                    bottom = qMax(bottom, layout->blockBoundingRect(
                                              table->cellAt(kept, column).lastCursorPosition().block()).bottom());
                }
                const int page = page_of(top);
                QTextTableFormat format = table->format();
                if (bottom > content_bottom_of_page(page) && bottom - top < content_height() &&
                    !(format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
                    return {table->firstPosition(), [table, format]() mutable {
                                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                                table->setFormat(format);
                            }};
                }
            }
            if (Offence inner = search(child); inner.fix) return inner;
        }
        return {};
    };
    return search(document.rootFrame());
}

// Text extraction (and a reader's search) takes a hyphen at a line's end for
// a hyphenation and joins the two lines without it, so "Box-Verbindern"
// broken after "Box-" comes out as "BoxVerbindern". A word is therefore never
// broken at its hyphen: the space before it becomes a line break, and the
// whole word starts the next line. A word that fills a line alone keeps its
// break.
bool break_before_first_word_split_at_hyphen(QTextDocument& document) {
    document.documentLayout()->documentSize();  // lays every block out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout) continue;
        const QString text = block.text();
        for (int n = 0; n + 1 < layout->lineCount(); ++n) {
            const QTextLine line = layout->lineAt(n);
            int last = line.textStart() + line.textLength() - 1;
            while (last > line.textStart() && text[last].isSpace()) --last;
            if (last < line.textStart() + 1 || text[last] != u'-' || !text[last - 1].isLetterOrNumber()) continue;
            const qsizetype space = text.lastIndexOf(u' ', last);
            if (space < line.textStart()) continue;
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(space));
            cursor.setPosition(block.position() + static_cast<int>(space) + 1, QTextCursor::KeepAnchor);
            cursor.insertText(QString(QChar::LineSeparator));
            return true;
        }
    }
    return false;
}

void keep_hyphenated_words_whole(QTextDocument& document) {
    for (int round = 0; round < 2000 && break_before_first_word_split_at_hyphen(document); ++round) {
    }
}

void paginate(QTextDocument& document) {
    // Every fix shifts what follows it, so fix the first offence and measure again.
    for (int round = 0; round < 400; ++round) {
        Offence first = first_orphaned_heading(document);
        for (Offence other : {first_parted_section(document), first_split_table_row(document),
                              first_stranded_table_heading(document)}) {
            if (other.fix && other.position < first.position) first = other;
        }
        if (!first.fix) return;
        first.fix();
    }
}

// Drawn in the writer's own units, so that point sizes mean points on paper.
void draw_page_frame(QPainter& painter, qreal scale, const QString& title, const QString& language, int page,
                     int pages) {
    const qreal left = MARGIN_LEFT * scale, width = (PAGE.width() - MARGIN_LEFT - MARGIN_RIGHT) * scale;
    painter.fillRect(QRectF(left, (MARGIN_TOP - 11 * MM) * scale, width, 1.6 * scale), ACCENT);

    const qreal rule_y = (PAGE.height() - MARGIN_BOTTOM + 9 * MM) * scale;
    painter.fillRect(QRectF(left, rule_y, width, 0.8 * scale), RULE_COLOR);
    painter.setFont(body_font(8));
    painter.setPen(FOOTER_COLOR);
    const QRectF footer(left, rule_y + 2 * MM * scale, width, 6 * MM * scale);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignTop, QString("QELT Zuvudever  ·  %1").arg(title));
    painter.drawText(footer, Qt::AlignRight | Qt::AlignTop, page_label(language, page, pages));
}

void set_up_page(QTextDocument& document) {
    document.setDefaultFont(body_font(10.5));
    document.setPageSize(PAGE);
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setLeftMargin(MARGIN_LEFT);
    root.setRightMargin(MARGIN_RIGHT);
    root.setTopMargin(MARGIN_TOP);
    root.setBottomMargin(MARGIN_BOTTOM);
    document.rootFrame()->setFrameFormat(root);
}

bool print_pages(QTextDocument& document, const QString& title, const QString& language, const QString& pdf_path,
                 QString* error) {
    QPdfWriter writer(pdf_path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1200);
    writer.setTitle(title);
    writer.setCreator("QELT Zuvudever");

    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QString("cannot write %1").arg(pdf_path);
        return false;
    }
    // Lossless, so that the figures' screen pictures keep their sharp edges.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::LosslessImageRendering);
    const qreal scale = writer.width() / PAGE.width();
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        // The document is one tall strip of pages; show the slice of this one.
        const QRectF slice(0, page * PAGE.height(), PAGE.width(), PAGE.height());
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -slice.top());
        painter.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice;
        context.palette.setColor(QPalette::Text, TEXT_COLOR);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        draw_page_frame(painter, scale, title, language, page + 1, pages);
    }
    if (!painter.end()) {
        if (error) *error = QString("cannot finish %1").arg(pdf_path);
        return false;
    }
    return true;
}

}  // namespace

// A figure pushed onto the next page leaves the rest of its page empty; more
// than this share of a page is too much.
constexpr qreal LARGEST_GAP_BEFORE_FIGURE = 0.15;

struct StrandedFigure {
    QString file;
    qreal gap = 0;            // the empty space left on the page before it
    qreal height = 0;         // the figure's with its caption
    qreal image_height = 0;
};

// The first figure that left too large a gap before it, unless it is among
// those that cannot move; an empty file when there is none.
StrandedFigure first_stranded_figure(QTextDocument& document, const QStringList& settled) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextTable* table : generated_tables(document.rootFrame())) {
        const QString file = table->format().property(FIGURE_TABLE_PROPERTY).toString();
        if (file.isEmpty() || settled.contains(file)) continue;
        // The space between the text before the figure and the end of its
        // page, when the figure itself starts on a later page.
        const qreal padding = table->cellAt(0, 0).format().toTableCellFormat().topPadding();
        const qreal text_bottom = layout->blockBoundingRect(document.findBlock(table->firstPosition() - 1)).bottom();
        const QRectF frame = layout->frameBoundingRect(table);
        const int page = page_of(text_bottom);
        const qreal gap = page_of(frame.top() + padding) > page ? content_bottom_of_page(page) - text_bottom : 0;
        if (gap <= LARGEST_GAP_BEFORE_FIGURE * content_height()) continue;
        const QTextBlock image = table->cellAt(0, 0).firstCursorPosition().block();
        qreal image_height = 0;
        for (auto it = image.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                image_height = it.fragment().charFormat().toImageFormat().height();
        }
        return {file, gap, frame.height() - padding, image_height};
    }
    return {};
}

// The Markdown with the figure's line moved below the paragraph, list or
// table that follows it, so that this text fills the gap instead; null when a
// heading, another figure, a directive or the end follows.
QString with_figure_moved_down(const QString& markdown, const QString& file) {
    static const QRegularExpression figure(FIGURE_LINE);
    QStringList lines = markdown.split('\n');
    qsizetype at = -1;
    for (qsizetype n = 0; n < lines.size() && at < 0; ++n) {
        const QRegularExpressionMatch match = figure.match(lines[n]);
        if (match.hasMatch() && match.captured(2) == file) at = n;
    }
    if (at < 0) return {};
    qsizetype first = at + 1;
    while (first < lines.size() && lines[first].trimmed().isEmpty()) ++first;
    if (first >= lines.size()) return {};
    const QString& opening = lines[first];
    if (opening.startsWith('#') || opening.startsWith("{{") || figure.match(opening).hasMatch()) return {};
    qsizetype last = first;
    while (last + 1 < lines.size() && !lines[last + 1].trimmed().isEmpty()) ++last;
    const QString figure_line = lines.takeAt(at);
    // The unit moved up by one line; put the figure after it with a blank line between.
    lines.insert(last, QString());
    lines.insert(last + 1, figure_line);
    return lines.join('\n');
}

// A figure that cannot move keeps its page when a little smaller, down to this share.
constexpr qreal SMALLEST_FIGURE_SCALE = 0.75;

bool write_pdf_document(const PdfDocumentSource& source, const QString& pdf_path, QString* error) {
    QImage layout_device(1, 1, QImage::Format_ARGB32);
    layout_device.setDotsPerMeterX(qRound(LAYOUT_DPI / 0.0254));
    layout_device.setDotsPerMeterY(qRound(LAYOUT_DPI / 0.0254));

    // A figure that would leave a large gap moves below the text that follows
    // it; one that cannot move shrinks a little into the gap where that is
    // enough. The pages are laid out again after each change.
    QString markdown = source.markdown;
    FigureScales scales;
    QStringList settled;
    for (;;) {
        auto document = std::make_unique<QTextDocument>();
        document->documentLayout()->setPaintDevice(&layout_device);
        set_up_page(*document);
        if (!append_source(*document, markdown, scales, source, error)) return false;
        style_blocks(*document);
        style_tables(document->rootFrame());
        keep_hyphenated_words_whole(*document);
        paginate(*document);
        const StrandedFigure stranded = first_stranded_figure(*document, settled);
        if (stranded.file.isEmpty())
            return print_pages(*document, document_title(source.markdown), source.language, pdf_path, error);
        if (const QString moved = with_figure_moved_down(markdown, stranded.file); !moved.isNull()) {
            markdown = moved;
            continue;
        }
        settled << stranded.file;
        // The caption and spacing keep their height; the image gives up the rest, with a little to spare.
        const qreal excess = stranded.height - stranded.gap + 4;
        const qreal scale = stranded.image_height > 0 ? 1.0 - excess / stranded.image_height : 0;
        if (scale >= SMALLEST_FIGURE_SCALE) scales[stranded.file] = scale;
    }
}

}  // namespace zv::resources
