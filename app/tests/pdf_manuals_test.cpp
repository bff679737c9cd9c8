// Choosing and opening the PDF documents, with their language fallback and
// their two error messages.

#include "app/pdf_manuals.h"

#include "export/tests/language_table_texts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace zv {
namespace {

// Runs choose_pdf and _open_pdf against temporary folders, so the outcome depends only on the
// files a test puts there. One test checks the choice alone over a table of folder contents and
// languages; the others hand _open_pdf a lambda as its opener, so no viewer has to start. Calls
// that may show a message box go through error_box_of, which reads and closes the box while the
// call is still running. translate_ answers a key in angle brackets, so the expected texts are
// keys and not the wording of a language.
class PdfManualTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    void put(const char* file_name) {
        QFile file(QDir(dir_.path()).filePath(file_name));
        // ASSERT in a helper leaves only the helper; the calling test runs on after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    QString path(const char* file_name) const { return QDir(dir_.path()).filePath(file_name); }

    // Runs `action`, which should show one error box; answers its title and text and closes it.
    std::pair<QString, QString> error_box_of(const std::function<void()>& action) {
        // Stays a pair of empty strings if no box comes up, which is how a test sees that nothing
        // was reported.
        std::pair<QString, QString> seen;
        QTimer poll;
        // The box runs its own event loop inside action(), and that loop delivers the timer.
        // Without accept() the loop would not end and action() would not return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = {box->windowTitle(), box->text()};
                box->accept();
            }
        });
        poll.start(10);
        action();
        return seen;
    }

    QTemporaryDir dir_;
    std::function<QString(std::string_view)> translate_ = [](std::string_view key) {
        return "<" + QString::fromLatin1(key.data(), key.size()) + ">";
    };
};

TEST_F(PdfManualTest, CandidatesInTheOrderLanguageEnglishGerman) {
    struct Case {
        std::vector<const char*> present;
        const char* language;
        const char* expected;  // empty: none found
    };
    const Case cases[] = {
        {{"QELT - Operating Instructions - EN.pdf", "QELT - Operating Instructions - DE.pdf"}, "es",
         "QELT - Operating Instructions - EN.pdf"},
        {{"QELT - Operating Instructions - DE.pdf"}, "es", "QELT - Operating Instructions - DE.pdf"},
        {{"QELT - Operating Instructions - ES.pdf", "QELT - Operating Instructions - EN.pdf"}, "es",
         "QELT - Operating Instructions - ES.pdf"},
        {{"QELT - Operating Instructions - DE.pdf"}, "en", "QELT - Operating Instructions - DE.pdf"},
        {{"QELT - Overview Symbols - ES.pdf"}, "es", ""},  // another topic does not count
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a file of one case cannot satisfy the next.
        QTemporaryDir dir;
        for (const char* name : c.present) {
            QFile file(QDir(dir.path()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const PdfChoice choice = choose_pdf(dir.path(), "Operating Instructions", c.language);
        // An empty name must become an empty QString here, because joining it to the folder would
        // give a path that is not empty.
        const QString expected = *c.expected ? QDir(dir.path()).filePath(c.expected) : QString();
        EXPECT_EQ(choice.path, expected) << c.language << " " << c.expected;
    }
}

TEST_F(PdfManualTest, NoneFoundNamesTheFileOfTheLanguageInForce) {
    const PdfChoice choice = choose_pdf(dir_.path(), "Terms of Use and Privacy", "es");
    EXPECT_TRUE(choice.path.isEmpty());
    EXPECT_EQ(choice.missing_path, path("QELT - Terms of Use and Privacy - ES.pdf"));

    bool opener_called = false;
    const auto [title, text] = error_box_of([&] {
        _open_pdf(nullptr, dir_.path(), "es", "Terms of Use and Privacy", translate_,
                  [&](const QString&, QString&) { return opener_called = true; });
    });
    EXPECT_FALSE(opener_called);
    EXPECT_EQ(title, "<language_popup_title_error>");
    // The prefix directly followed by the path.
    EXPECT_EQ(text, "<language_popup_text_pdf_not_found_prefix>" +
                        QDir::toNativeSeparators(path("QELT - Terms of Use and Privacy - ES.pdf")));
}

TEST_F(PdfManualTest, OpensTheChosenFileAndReportsAFailingViewer) {
    put("QELT - Overview Symbols - DE.pdf");
    std::vector<QString> opened;
    const auto [quiet_title, quiet_text] = error_box_of([&] {
        _open_pdf(nullptr, dir_.path(), "es", "Overview Symbols", translate_, [&](const QString& p, QString&) {
            opened.push_back(p);
            return true;
        });
    });
    EXPECT_EQ(opened, std::vector<QString>{path("QELT - Overview Symbols - DE.pdf")});
    EXPECT_TRUE(quiet_title.isEmpty());  // no box when the viewer starts

    const auto [title, text] = error_box_of([&] {
        _open_pdf(nullptr, dir_.path(), "de", "Overview Symbols", translate_, [](const QString&, QString& error) {
            error = "kein Betrachter";
            return false;
        });
    });
    EXPECT_EQ(title, "<language_popup_title_error>");
    // The prefix directly followed by the error's description.
    EXPECT_EQ(text, "<language_popup_text_pdf_open_failed>kein Betrachter");
}

// Sets an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), saved_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() { qputenv(name_, saved_); }

private:
    const char* name_;
    QByteArray saved_;
};

TEST_F(PdfManualTest, TheDefaultOpenerNamesWhyInTheLanguageTable) {
    const testing::LanguageTableTexts table(__FILE__);
    ASSERT_TRUE(table.loaded());
    const auto in = [&](const char* language) {
        return [&table, language](std::string_view key) { return table.text(language, key); };
    };
    const QString gone = path("QELT - Overview Symbols - EN.pdf");
    QString error;
    EXPECT_FALSE(open_pdf_with_default_application(gone, error, in("en")));
    EXPECT_EQ(error, "the file no longer exists: " + QDir::toNativeSeparators(gone));
    EXPECT_FALSE(open_pdf_with_default_application(gone, error, in("de")));
    EXPECT_EQ(error, "die Datei ist nicht mehr vorhanden: " + QDir::toNativeSeparators(gone));

    put("QELT - Overview Symbols - ES.pdf");
    const QString present = path("QELT - Overview Symbols - ES.pdf");
#ifndef Q_OS_WIN
    // Nothing on the search path can open it.
    QTemporaryDir empty;
    {
        const ScopedVariable no_programs("PATH", empty.path().toUtf8());
        EXPECT_FALSE(open_pdf_with_default_application(present, error, in("es")));
    }
    EXPECT_EQ(error, "no está instalado xdg-open, el programa que abre los archivos con su aplicación predeterminada");

    if (::geteuid() != 0) {  // root reads every file
        ASSERT_TRUE(QFile::setPermissions(present, QFileDevice::WriteOwner));
        EXPECT_FALSE(open_pdf_with_default_application(present, error, in("en")));
        EXPECT_EQ(error, "the file cannot be read: " + QDir::toNativeSeparators(present));
    }
#endif
}

TEST_F(PdfManualTest, TheBoxesReadAsTheLanguageTableWordsThem) {
    const testing::LanguageTableTexts table(__FILE__);
    const auto english = [&](std::string_view key) { return table.text("en", key); };
    const auto [title, text] = error_box_of([&] {
        _open_pdf(nullptr, dir_.path(), "en", "Operating Instructions", english);
    });
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "PDF document not found:" +
                        QDir::toNativeSeparators(path("QELT - Operating Instructions - EN.pdf")));
}

}  // namespace
}  // namespace zv
