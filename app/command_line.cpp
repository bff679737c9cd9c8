/*
 * Turns the argument list into one CommandLine value whose `mode` tells the caller which other
 * fields count. Two passes look for help and then for the version, so either wins over errors
 * elsewhere on the line; a third sorts the arguments into documents, toolkit options and the
 * program's own two options. Combinations are checked after that, when it is known whether an
 * output was given. Each error leaves through failure() at once, so the first one found is the one
 * reported.
 */
#include "app/command_line.h"

#include "core/constants.h"

#include <QFileInfo>

namespace zv {

namespace {

CommandLine failure(const QString& line) {
    CommandLine result;
    result.mode = CommandLine::Mode::error;
    result.error = line;
    return result;
}

// A lone "-" is no option and so passes as a document or a value. "--" does count as one, which is
// why the parser must deal with it before it looks options up.
bool is_option(const QString& argument) { return argument.size() > 1 && argument.startsWith('-'); }

// The toolkit's own options, which QApplication takes out of the arguments it
// is given: the program lets them through, with their values. The toolkit
// reads them with one dash or two.
struct ToolkitOption {
    const char* name;
    bool takes_value;
};
// Names stand without dashes, as toolkit_option_length strips them before comparing. The flag
// decides whether the next argument is skipped, so a wrong one would turn a value into a document
// or swallow a document.
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},     {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},      {"qwindowtitle", true},  {"session", true},
    {"display", true},      {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"qmljsdebugger", true}, {"reverse", false},          {"widgetcount", false},  {"nograb", false},
    {"dograb", false},
};

// How many arguments from `at` the toolkit option there takes (the option and
// its value), 0 when it is none of them, -1 when its value is missing.
int toolkit_option_length(const QStringList& arguments, int at) {
    QString argument = arguments.at(at);
    // Brings both spellings to one dash: "--style=x" becomes "-style=x", and the name cut out
    // below is "style".
    if (argument.startsWith("--")) argument.remove(0, 1);
    if (!argument.startsWith('-')) return 0;
    const QString name = argument.mid(1).section('=', 0, 0);
    for (const ToolkitOption& option : kToolkitOptions) {
        if (name != QLatin1String(option.name)) continue;
        // "-reverse" and "-style=x" each take one argument. "-reverse=x" gives 0, since a flag has
        // no value, and the parser then reports it as unknown.
        if (!option.takes_value || argument.contains('=')) return argument.contains('=') == option.takes_value ? 1 : 0;
        // "-style x" takes two arguments, and "-style" at the end gives -1. The next argument is
        // taken whatever it looks like, even with a leading dash.
        return at + 1 < arguments.size() ? 2 : -1;
    }
    return 0;
}

// An option's value: "--name=value" or the next argument. A next argument
// that is itself an option means the value was forgotten.
struct OptionValue {
    std::optional<QString> value;
    int consumed = 0;  // further arguments taken
};

OptionValue option_value(const QStringList& arguments, int at, const QString& name) {
    const QString& argument = arguments.at(at);
    // This form also takes a value that starts with a dash, as in "--export=-a.png". "--export="
    // gives an empty text, which the parser refuses.
    if (argument.startsWith(name + '=')) return {argument.mid(name.size() + 1), 0};
    if (at + 1 < arguments.size() && !is_option(arguments.at(at + 1))) return {arguments.at(at + 1), 1};
    return {};
}

}  // namespace

std::optional<ExportFormat> export_format_of(const QString& path) {
    // Just the part after the last dot counts: "plan.v2.PNG" gives "png", and a name without a dot
    // gives an empty suffix and so no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "png") return ExportFormat::png;
    if (suffix == "pdf") return ExportFormat::pdf;
    if (suffix == "svg") return ExportFormat::svg;
    if (suffix == "xlsx") return ExportFormat::xlsx;
    return std::nullopt;
}

CommandLine parse_command_line(const QStringList& arguments) {
    std::optional<QString> output;
    std::optional<QString> language;
    QStringList documents;
    bool options_end = false;
    // --help and --version answer whatever else is given, as users expect.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // What follows "--" is a document name, so a file called "--help" can still be opened.
        if (argument == "--") break;
        if (argument == "--help" || argument == "-h") {
            CommandLine help;
            help.mode = CommandLine::Mode::help;
            return help;
        }
    }
    // A pass of its own, after the one for help, so that help wins when both are given in either
    // order.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == "--version") {
            CommandLine version;
            version.mode = CommandLine::Mode::version;
            return version;
        }
        if (argument == "--") break;
    }
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (options_end || !is_option(argument)) {
            documents << argument;
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        // Looked up before the program's own options, so a value such as the "x" in "-style x" is
        // not mistaken for the document.
        if (const int taken = toolkit_option_length(arguments, i); taken != 0) {
            if (taken < 0) return failure(QString("%1 needs a value").arg(argument));
            // The loop's own step covers the option itself: with two arguments taken, `i` moves on
            // by one here and by one there.
            i += taken - 1;
            continue;
        }
        const bool is_export = argument == "--export" || argument.startsWith("--export=");
        const bool is_language = argument == "--language" || argument.startsWith("--language=");
        if (!is_export && !is_language) return failure(QString("unknown option '%1'").arg(argument));
        const QString name = is_export ? "--export" : "--language";
        // A reference, so the check for a repeat and the assignment below serve both options.
        std::optional<QString>& target = is_export ? output : language;
        if (target) return failure(QString("%1 given twice").arg(name));
        const OptionValue value = option_value(arguments, i, name);
        if (!value.value || value.value->isEmpty())
            return failure(is_export ? QString("--export needs the file to write") : QString("--language needs de, en or es"));
        target = *value.value;
        i += value.consumed;
    }
    // Without an output this is an interactive start, and the language is refused whatever its
    // value: "--language fr" alone gets this message, not the one about an unknown language.
    if (!output) {
        if (language) return failure("--language works only with --export");
        if (documents.size() > 1) return failure("one document at a time");
        CommandLine interactive;
        // value(0) gives an empty text when there is no document, which stands for none.
        interactive.document = documents.value(0);
        return interactive;
    }
    if (documents.isEmpty()) return failure("--export needs the document to export");
    if (documents.size() > 1) return failure("--export takes one document");
    if (language && *language != "de" && *language != "en" && *language != "es")
        return failure(QString("unknown language '%1' (de, en or es)").arg(*language));
    // Settled here, so that a batch job always carries a format that run_export_command has a case
    // for.
    const auto format = export_format_of(*output);
    if (!format)
        return failure(QString("cannot tell the format of '%1': the name must end in .png, .pdf, .svg or .xlsx")
                           .arg(*output));
    CommandLine batch;
    batch.mode = CommandLine::Mode::batch_export;
    batch.batch.output = *output;
    batch.batch.input = documents.front();
    batch.batch.format = *format;
    if (language) batch.batch.language = language->toStdString();
    return batch;
}

// Kept in step by hand with the options, languages and extensions the parser takes. It ends with a
// line break, which run_batch_export trims because print_error adds its own.
QString usage_text() {
    return QStringLiteral(
        "Usage: zuvudever [DOCUMENT]\n"
        "       zuvudever --export OUT [--language de|en|es] DOCUMENT\n"
        "\n"
        "Without options the editor opens, with DOCUMENT (a .qelt file) when given.\n"
        "\n"
        "  --export OUT       write DOCUMENT to OUT without a window and end; the\n"
        "                     extension of OUT names the format: .png, .pdf, .svg\n"
        "                     or .xlsx (the text-field tables)\n"
        "  --language LANG    the language of the texts written: de, en or es\n"
        "                     (default: the document's own)\n"
        "  -h, --help         show this help and end\n"
        "  --version          show the program's version and end\n"
        "\n"
        "The toolkit's own options (-platform offscreen, -style NAME, -reverse, ...)\n"
        "are passed on to it.\n"
        "\n"
        "Exit status: 0 when OUT was written, 1 when the document was refused or\n"
        "unreadable or the export failed (the message on standard error), 2 for a\n"
        "wrong option or a missing argument or file.\n");
}

QString version_text() { return QStringLiteral("Zuvudever ") + SOFTWARE_VERSION; }

}  // namespace zv
