// Reading the program's arguments: which mode, which files, which language,
// and a one-line reason for everything it refuses.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

CommandLine parse(QStringList arguments) {
    arguments.prepend("zuvudever");
    return parse_command_line(arguments);
}

TEST(CommandLineTest, WithoutOptionsTheWindowStartsWithTheDocumentIfAny) {
    EXPECT_EQ(parse({}).mode, CommandLine::Mode::interactive);
    EXPECT_TRUE(parse({}).document.isEmpty());
    const CommandLine one = parse({"/home/anna/Wertstrom Halle 2.qelt"});
    EXPECT_EQ(one.mode, CommandLine::Mode::interactive);
    EXPECT_EQ(one.document, "/home/anna/Wertstrom Halle 2.qelt");
    // After "--" a name that looks like an option is a document.
    const CommandLine dashed = parse({"--", "--export.qelt"});
    EXPECT_EQ(dashed.mode, CommandLine::Mode::interactive);
    EXPECT_EQ(dashed.document, "--export.qelt");
}

TEST(CommandLineTest, ExportTakesTheOutputTheDocumentAndTheLanguageInAnyOrder) {
    struct Case {
        QStringList arguments;
        QString output, input;
        ExportFormat format;
        std::optional<std::string> language;
    };
    const Case cases[] = {
        {{"--export", "out.xlsx", "in.qelt"}, "out.xlsx", "in.qelt", ExportFormat::xlsx, std::nullopt},
        {{"in.qelt", "--export", "a/b.PNG"}, "a/b.PNG", "in.qelt", ExportFormat::png, std::nullopt},
        {{"--export=map.pdf", "--language", "en", "in.qelt"}, "map.pdf", "in.qelt", ExportFormat::pdf, "en"},
        {{"--language=es", "in.qelt", "--export", "map.svg"}, "map.svg", "in.qelt", ExportFormat::svg, "es"},
        {{"--export", "x.xlsx", "--", "-in.qelt"}, "x.xlsx", "-in.qelt", ExportFormat::xlsx, std::nullopt},
        {{"--export", "Übersicht März.xlsx", "Straße.qelt"}, "Übersicht März.xlsx", "Straße.qelt", ExportFormat::xlsx,
         std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ASSERT_EQ(line.mode, CommandLine::Mode::batch_export) << line.error.toStdString();
        EXPECT_EQ(line.batch.output, c.output);
        EXPECT_EQ(line.batch.input, c.input);
        EXPECT_EQ(line.batch.format, c.format);
        EXPECT_EQ(line.batch.language, c.language);
    }
}

// QApplication takes its own options out of the arguments; the program lets
// them through with their values, wherever they stand.
TEST(CommandLineTest, TheToolkitsOwnOptionsPassThrough) {
    struct Case {
        QStringList arguments;
        CommandLine::Mode mode;
        QString document;  // interactive: the document; batch: the input
    };
    const Case cases[] = {
        {{"-platform", "offscreen", "--export", "out.pdf", "in.qelt"}, CommandLine::Mode::batch_export, "in.qelt"},
        {{"--export", "out.pdf", "in.qelt", "-platform", "offscreen"}, CommandLine::Mode::batch_export, "in.qelt"},
        {{"-style", "fusion", "-reverse", "Halle.qelt"}, CommandLine::Mode::interactive, "Halle.qelt"},
        {{"-style=fusion", "-stylesheet=app.qss", "Halle.qelt"}, CommandLine::Mode::interactive, "Halle.qelt"},
        {{"--platform", "xcb", "-qwindowtitle", "Wertstrom 2", "Halle.qelt"}, CommandLine::Mode::interactive,
         "Halle.qelt"},
        // The value of an option is never the document, even when it names a file.
        {{"-session", "abc.qelt", "-widgetcount"}, CommandLine::Mode::interactive, ""},
        {{"-platformtheme", "gtk3", "-display", ":94", "--export", "x.svg", "--language", "en", "in.qelt"},
         CommandLine::Mode::batch_export, "in.qelt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = parse(c.arguments);
        ASSERT_EQ(line.mode, c.mode) << line.error.toStdString();
        EXPECT_EQ(c.mode == CommandLine::Mode::batch_export ? line.batch.input : line.document, c.document);
    }
    // A toolkit option without its value, or a flag given one, is refused.
    for (const QStringList& wrong : {QStringList{"--export", "out.pdf", "in.qelt", "-platform"},
                                     QStringList{"-reverse=yes", "in.qelt"}, QStringList{"-platformx", "in.qelt"}}) {
        SCOPED_TRACE(wrong.join(' ').toStdString());
        EXPECT_EQ(parse(wrong).mode, CommandLine::Mode::error);
    }
}

TEST(CommandLineTest, HelpAndVersionAnswerWhateverElseIsGiven) {
    EXPECT_EQ(parse({"--help"}).mode, CommandLine::Mode::help);
    EXPECT_EQ(parse({"-h"}).mode, CommandLine::Mode::help);
    EXPECT_EQ(parse({"--export", "out.doc", "--help"}).mode, CommandLine::Mode::help);
    EXPECT_EQ(parse({"--version"}).mode, CommandLine::Mode::version);
    EXPECT_EQ(parse({"--bogus", "--version"}).mode, CommandLine::Mode::version);
    EXPECT_EQ(version_text(), "Zuvudever 2.43");
    // The usage names every option.
    for (const char* option : {"--export", "--language", "--help", "--version", ".png", ".pdf", ".svg", ".xlsx"})
        EXPECT_TRUE(usage_text().contains(option)) << option;
}

TEST(CommandLineTest, EverythingElseIsRefusedWithOneLine) {
    const QStringList cases[] = {
        {"--bogus"},
        {"-x", "in.qelt"},
        {"--export"},                                  // no output
        {"--export", "--language", "en", "in.qelt"},   // the output forgotten
        {"--export="},
        {"--export", "out.xlsx"},                      // no document
        {"--export", "out.xlsx", "a.qelt", "b.qelt"},  // two documents
        {"--export", "out.doc", "in.qelt"},            // no format of ours
        {"--export", "out", "in.qelt"},                // no extension at all
        {"--export", "out.xlsx", "--language", "fr", "in.qelt"},
        {"--export", "out.xlsx", "--language"},
        {"--export", "a.xlsx", "--export", "b.xlsx", "in.qelt"},
        {"--language", "en", "in.qelt"},               // a language without an export
        {"a.qelt", "b.qelt"},
    };
    for (const QStringList& arguments : cases) {
        const CommandLine line = parse(arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(line.mode, CommandLine::Mode::error);
        EXPECT_FALSE(line.error.isEmpty());
        EXPECT_FALSE(line.error.contains('\n'));
    }
}

}  // namespace
}  // namespace zv
