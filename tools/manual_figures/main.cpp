// Draws the figures of the operating instructions with the program itself:
// the main window with a small value stream, docking a connector, the
// lead-time line with its sum, the text fields dialog and the table window,
// once per interface language, as PNG files at twice the screen resolution.
// The same sample, saved as a save writes it, becomes the example value
// stream of each language that the main menu opens.
//
//   zv_manual_figures <figures folder> <examples folder>
//
// The program reads its resource folder beside itself, so this tool lies
// beside the program and runs once the language workbook, the icons and the
// symbols are there. It writes <figures folder>/<language>/<figure>.png and
// <examples folder>/Wertstrom-Beispiel_<language>.qelt.

#include "app/element_palette.h"
#include "app/table_window.h"
#include "app/value_stream_tool.h"
#include "canvas/element_tags.h"
#include "documents/document_capture.h"
#include "documents/safe_file_replace.h"
#include "elements/boxes.h"
#include "elements/connectors.h"
#include "elements/docking.h"
#include "elements/element_text_edits.h"
#include "textfields/textfields_dialog.h"
#include "tools/manual_figures/sample_value_stream.h"
#include "tools/resource_images/resource_manifest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace zv::figures {
namespace {

// Figures are drawn at twice the screen's pixels, so they stay sharp at the
// page's width; the files say so in their resolution.
constexpr double SCALE = 2.0;
constexpr int SCREEN_DPI = 96;

// The main window as the figure shows it: small enough that its texts stay
// readable at the page's width, large enough for the whole value stream
// beside the palette, which is wider in some languages.
constexpr int CANVAS_WIDTH = 980;
constexpr int WINDOW_HEIGHT = 660;

bool fail(const QString& message) {
    std::fprintf(stderr, "manual figures: %s\n", qPrintable(message));
    return false;
}

// A thin grey frame sets the picture off from the white page.
const QColor FRAME_COLOR("#9aa5b1");

bool save(const QPixmap& picture, const QString& path) {
    QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || image.width() < 50 || image.height() < 50) return fail(QString("nothing drawn for %1").arg(path));
    image.setDevicePixelRatio(1.0);
    {
        QPainter painter(&image);
        painter.setPen(QPen(FRAME_COLOR, SCALE, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(image.rect()).adjusted(SCALE / 2, SCALE / 2, -SCALE / 2, -SCALE / 2));
    }
    const int dots_per_meter = qRound(SCREEN_DPI * SCALE / 0.0254);
    image.setDotsPerMeterX(dots_per_meter);
    image.setDotsPerMeterY(dots_per_meter);
    if (!image.save(path, "PNG")) return fail(QString("cannot write %1").arg(path));
    return true;
}

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The user data file of a first start in the given language.
bool write_user_data(const QString& appdata, const std::string& language) {
    const QString folder = appdata + "/QELT-Zuvudever-Tool";
    QDir().mkpath(folder);
    QFile file(folder + "/QELT-Benutzerdaten.json");
    if (!file.open(QIODevice::WriteOnly)) return fail(QString("cannot write %1").arg(file.fileName()));
    file.write(QByteArray("{\n  \"bevorzugte_sprache\": \"") + language.c_str() + "\"\n}\n");
    return true;
}

// A canvas rectangle, grown by a margin, as the view's widget rectangle.
QRect view_rect(ValueStreamTool& tool, const QRectF& canvas_area, int margin) {
    const QPointF origin(tool.view().canvasx(0), tool.view().canvasy(0));
    return canvas_area.translated(-origin).adjusted(-margin, -margin, margin, margin).toAlignedRect().intersected(
        tool.view().viewport()->rect());
}

void send_mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A click on the canvas at a canvas point, as the user makes it.
void click_canvas(ValueStreamTool& tool, QPointF canvas_point) {
    QWidget* viewport = tool.view().viewport();
    const QPoint local = (canvas_point - QPointF(tool.view().canvasx(0), tool.view().canvasy(0))).toPoint();
    send_mouse(viewport, QEvent::MouseButtonPress, local, Qt::LeftButton);
    send_mouse(viewport, QEvent::MouseButtonRelease, local, Qt::NoButton);
}

// The text fields dialog is modal: it is drawn once it is up, then cancelled.
bool draw_textfields_dialog(ValueStreamTool& tool, const QString& path) {
    QAction* entry = tool.main_menu().findChild<QAction*>("menu_textfields_setup");
    if (!entry) return fail("the main menu has no text fields entry");
    bool saved = false;
    // The look-out ends with this function, whether or not the dialog came up.
    QObject look_out;
    QTimer::singleShot(0, &look_out, [&] {
        for (int tries = 0; tries < 200; ++tries) {
            if (auto* dialog = qobject_cast<TextfieldsDialog*>(QApplication::activeModalWidget())) {
                settle();
                saved = save(dialog->grab(), path);
                dialog->reject();
                return;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    });
    entry->trigger();
    return saved || fail("the text fields dialog did not open");
}

bool draw_table_window(ValueStreamTool& tool, const QString& path) {
    tool._show_textfields_in_window();
    settle();
    const QList<TableWindow*> windows = tool.findChildren<TableWindow*>();
    if (windows.isEmpty()) return fail("the table window did not open");
    TableWindow* window = windows.back();
    window->resize(900, 440);
    settle();
    const bool ok = save(window->grab(), path);
    window->close();
    settle();
    return ok;
}

// Two processes and a material flow whose end is docked at the right one's
// port (green) while its start is selected (red), waiting for its port.
bool draw_docking(ValueStreamTool& tool, const std::string& language, const QString& path) {
    ElementContext& ctx = tool.element_context();
    const double top = 700;
    const int left = _split_element_tag(_create_box(ctx, "production", 60, top).element_tag)->id;
    const int right = _split_element_tag(_create_box(ctx, "production", 440, top).element_tag)->id;
    // Process names only: no box type's name ("Steuerung", "Control").
    const std::map<std::string, std::pair<QString, QString>> names = {
        {"de", {"Bohren", "Prüfen"}}, {"en", {"Drilling", "Testing"}}, {"es", {"Taladrado", "Inspección"}}};
    const auto& [left_name, right_name] = names.count(language) ? names.at(language) : names.at("en");
    fill_box(ctx, left, {{"prozessname_produktion", left_name}}, true);
    fill_box(ctx, right, {{"prozessname_produktion", right_name}}, true);

    const BoxRecord& right_box = *tool.registries().boxes.find(right);
    const BoxRecord& left_box = *tool.registries().boxes.find(left);
    const ItemId port = right_box.dict_box_ports[3];
    const QPointF end = *port_centre(tool.canvas(), port);
    const QPointF start(left_box.dict_box_log_x + left_box.dict_box_log_width + 40, end.y() + 40);
    const int flow = _create_connector(ctx, "push_material_connector", start.x(), start.y(), end.x(), end.y());
    if (flow == 0) return fail("no connector for the docking figure");
    _move_connector_end_to_port(ctx, flow, ConnectorEnd::end, port);
    register_docked_end(ctx, port, {flow, ConnectorEnd::end});
    _set_connector_labels(ctx, flow, {}, true);

    tool.view().yview_moveto((top - 40) / tool.view().scroll_region().height());
    settle();
    const ConnectorRecord& connector = *tool.registries().connectors.find(flow);
    click_canvas(tool, {connector.dict_connector_log_x1, connector.dict_connector_log_y1});
    settle();
    const QRectF area = element_area(ctx, make_element_tag(ElementKind::box, left))
                            .united(element_area(ctx, make_element_tag(ElementKind::box, right)))
                            .united(element_area(ctx, make_element_tag(ElementKind::connector, flow)));
    return save(tool.view().viewport()->grab(view_rect(tool, area, 20)), path);
}

// The example document: the window's diagram captured and written as a save
// does. It names only its own file, not the build's folder, and carries no
// user's e-mail address.
bool write_example(const ValueStreamTool& tool, const std::string& language, const QDir& examples) {
    Diagram diagram = tool.diagram();
    _prepare_field_setup_for_capture(diagram);
    const QString file = resources::example_document_file(QString::fromStdString(language));
    CaptureMetadata meta;
    meta.created_at = capture_time_now();
    meta.file_name = file.toStdString();
    meta.program_title = QString(tool.windowTitle()).remove(QStringLiteral("[*]")).toStdString();
    meta.language = language;
    meta.element_color_mode = "color";
    meta.connector_circle_size = 100;
    std::string error;
    if (!replace_file_contents(examples.filePath(file), document_text(_get_state(diagram, meta)), error))
        return fail(QString::fromStdString(error));
    return true;
}

bool draw_language(const std::string& language, const QDir& folder, const QDir& examples) {
    QTemporaryDir appdata;
    if (!appdata.isValid()) return fail("no temporary folder for the user data");
    qputenv("APPDATA", appdata.path().toUtf8());
    if (!write_user_data(appdata.path(), language)) return false;

    ValueStreamTool tool;
    tool.set_close_prompt_for_tests([] { return CloseAnswer::No; });
    if (tool.current_language() != language) return fail(QString("the window did not start in %1").arg(language.c_str()));
    tool.resize(tool.palette().width() + CANVAS_WIDTH, WINDOW_HEIGHT);
    settle();

    const SampleValueStream sample = build_sample_value_stream(tool.element_context(), language);
    tool.view().xview_moveto(0);
    tool.view().yview_moveto(0);
    settle();

    bool ok = write_example(tool, language, examples);
    ok = ok && save(tool.grab(), folder.filePath("main-window.png"));
    ok = ok && save(tool.view().viewport()->grab(view_rect(tool, sample.lead_time_area, 20)),
                    folder.filePath("lead-time.png"));
    ok = ok && draw_textfields_dialog(tool, folder.filePath("textfields-dialog.png"));
    ok = ok && draw_table_window(tool, folder.filePath("table-window.png"));
    ok = ok && draw_docking(tool, language, folder.filePath("docking.png"));
    tool.close();
    return ok;
}

}  // namespace
}  // namespace zv::figures

// The offscreen platform's notes about what it cannot do say nothing about
// the figures; everything else is passed on.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains("propagateSizeHints") || message.contains("XDG_RUNTIME_DIR")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet_platform_notes);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(zv::figures::SCALE));
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <figures folder> <examples folder>\n", argv[0]);
        return 2;
    }
    // The folder holds exactly this run's examples.
    QDir examples(QString::fromLocal8Bit(argv[2]));
    if ((examples.exists() && !examples.removeRecursively()) || !QDir().mkpath(examples.path())) {
        std::fprintf(stderr, "manual figures: cannot prepare %s\n", argv[2]);
        return 1;
    }
    const QString resources = zv::ValueStreamTool::_resource_path("");
    for (const char* needed : {"QELT-Sprachen.xlsx", "Icons", "Symbole"}) {
        if (!QFileInfo::exists(QDir(resources).filePath(needed))) {
            std::fprintf(stderr, "manual figures: %s is missing in %s\n", needed, qPrintable(resources));
            return 1;
        }
    }
    // The program's console lines would only fill the build log.
    std::ostringstream console;
    std::streambuf* const old_console = std::cout.rdbuf(console.rdbuf());
    bool ok = true;
    for (const std::string language : {"de", "en", "es"}) {
        const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).filePath(QString::fromStdString(language)));
        if (!QDir().mkpath(folder.path())) {
            ok = zv::figures::fail(QString("cannot create %1").arg(folder.path()));
            break;
        }
        if (!zv::figures::draw_language(language, folder, examples)) {
            ok = false;
            break;
        }
    }
    std::cout.rdbuf(old_console);
    return ok ? 0 : 1;
}
