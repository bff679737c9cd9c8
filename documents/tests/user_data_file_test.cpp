/*
 * Checks, against real files in a temporary folder, what the program reads from its user data
 * file, what it writes back and when it must leave the file alone. The fixture points APPDATA at a
 * new folder before a test and puts the old value back afterwards; its helpers plant raw bytes
 * there and read them back without going through the code under test. Reading tests compare the
 * values handed out, writing tests the bytes, the key order or the names left in the folder.
 * Failing writes share one helper function that also checks the console line and the callback. One
 * test mounts a small tmpfs and so needs Linux and the right to mount.
 */
#include "documents/user_data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

using zv::UserData;

// toStdString gives UTF-8 bytes, which std::filesystem takes over unchanged on Linux, the system
// the mount calls below need anyway.
std::filesystem::path fs_path(const QString& path) { return path.toStdString(); }

// Every test gets its own roaming folder through APPDATA, as a real user would.
class UserDataFileTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on the real
    // user's folder when the temporary one could not be made.
    void SetUp() override {
        ASSERT_TRUE(appdata_.isValid());
        if (qEnvironmentVariableIsSet("APPDATA")) saved_appdata_ = qgetenv("APPDATA");
        qputenv("APPDATA", appdata_.path().toUtf8());
    }
    // A variable that was not set before is removed again rather than set to an empty text, since
    // the two are different states of the environment.
    void TearDown() override {
        if (saved_appdata_) qputenv("APPDATA", *saved_appdata_);
        else qunsetenv("APPDATA");
    }

    // Folder and file names are spelled out here instead of being taken from the program's
    // constants, so a changed name on disk makes these tests fail.
    QString folder() const { return appdata_.path() + "/QELT-Zuvudever-Tool"; }
    QString file_path() const { return folder() + "/QELT-Benutzerdaten.json"; }
    QString backup_path() const { return folder() + "/QELT-Benutzerdaten - Sicherung vor V031.json"; }

    // Makes the folder first, because a test may plant its file before any program call has
    // created it. Truncating matters for the tests that write several cases to the same path: no
    // tail of a longer case may remain. The ASSERT leaves only this helper, not the calling test.
    static void write_raw(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes, so a test that must tell a missing file
    // from an empty one asks QFileInfo::exists instead.
    static QByteArray read_raw(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write_file(const QByteArray& bytes) const { write_raw(file_path(), bytes); }
    QByteArray file_bytes() const { return read_raw(file_path()); }
    // A file that is not valid JSON makes parse throw, which GoogleTest reports as a failure of
    // the running test.
    UserData file_json() const {
        const QByteArray bytes = file_bytes();
        return UserData::parse(bytes.begin(), bytes.end());
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // folder, and the folder goes when the object does.
    QTemporaryDir appdata_;
    // Without a value when APPDATA was not set before the test.
    std::optional<QByteArray> saved_appdata_;
};

TEST_F(UserDataFileTest, FirstStartCreatesTheFolderButNotTheFile) {
    ASSERT_FALSE(QFileInfo::exists(folder()));

    // The read is what creates the folder: finding the path of the file makes its folder on the
    // way. The missing file itself counts as empty content, which gives the defaults.
    const zv::StartupSettings settings = zv::read_startup_settings();

    EXPECT_EQ(settings.language, "de");
    EXPECT_EQ(settings.ui_font_size, 10);
    EXPECT_EQ(settings.element_color_mode, "color");
    EXPECT_EQ(settings.connector_circle_size, 100);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(file_path()));
}

TEST_F(UserDataFileTest, ReadGivesEveryKeyOfTheSystemAndOnlyThose) {
    // Covers four fates of a key: "fremd" is unknown and dropped, the circle size stays a text
    // although a number is usual, the missing font size becomes the 11 passed in, and the field
    // definitions, a list here, are replaced by an empty object.
    write_file(R"({"fremd": 1, "elementfarbe_modus": "white", "verbinder_kreisgroesse": "120",
                  "user_box_field_definitions": [1]})");

    const UserData values = zv::_read_user_data_file(11);

    // Values are taken whatever their type; the font size default is the one passed in.
    EXPECT_EQ(values.dump(), R"({"bevorzugte_sprache":"","elementfarbe_modus":"white",)"
                             R"("verbinder_kreisgroesse":"120","schriftgroesse_programmfenster":11,"benutzer_email":"",)"
                             R"("autospeichern_sekunden":60,"user_box_field_definitions":{}})");
}

TEST_F(UserDataFileTest, AutosaveHonoursEveryWholeNumberUpToAnHourAndElseTakesSixty) {
    // The bounds are 0 and 3600, both included. 1e300 and 30.5 are floating-point values and so no
    // whole numbers, whatever their size. 18446744073709551615 is 2^64 - 1 and would become -1 as
    // a long long, which falls below the range. A list at the top level holds no keys at all, so
    // the default applies there too.
    const std::pair<const char*, int> cases[] = {
        {R"({})", 60},
        {R"({"autospeichern_sekunden": 0})", 0},
        {R"({"autospeichern_sekunden": 1})", 1},
        {R"({"autospeichern_sekunden": 45})", 45},
        {R"({"autospeichern_sekunden": 3600})", 3600},
        {R"({"autospeichern_sekunden": 3601})", 60},
        {R"({"autospeichern_sekunden": -5})", 60},
        {R"({"autospeichern_sekunden": 30.5})", 60},
        {R"({"autospeichern_sekunden": "120"})", 60},
        {R"({"autospeichern_sekunden": 1e300})", 60},
        {R"({"autospeichern_sekunden": 18446744073709551615})", 60},
        {R"([1, 2])", 60},
    };
    for (const auto& [file, expected] : cases) {
        write_file(file);
        EXPECT_EQ(zv::read_autosave_seconds(), expected) << file;
    }
}

TEST_F(UserDataFileTest, AWriteIntoAFolderThatCannotBeMadeNamesTheFolder) {
    // The user data folder's parent is a file: no folder can be made there.
    const QString blocker = QDir(appdata_.path()).filePath("blocker");
    // A plain file stands where a folder is needed, so creating the folder fails even for root,
    // whom missing permissions would not stop.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Replaces the value SetUp has set; TearDown still restores the one from before the test.
    qputenv("APPDATA", blocker.toUtf8());
    std::string reported;
    UserData values = {{"benutzer_email", "a@b.c"}};
    EXPECT_FALSE(zv::_write_user_data_file(values, [&](const std::string& error) { reported = error; }));
    // The report must carry the path of the folder. Without a check of its own for the folder, the
    // file would merely seem to be missing, which counts as empty content, and the failure would
    // show up later with a less useful reason.
    EXPECT_NE(reported.find("blocker"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("No such file"), std::string::npos) << reported;
}

// One file content and the settings it must lead to. Members left out at the end of the expected
// list, such as the address in most cases, keep their defaults.
struct StartupCase {
    const char* file;
    zv::StartupSettings expected;
};

TEST_F(UserDataFileTest, StartupTakesOnlyValuesThatTakeEffect) {
    const zv::StartupSettings defaults;
    // Each key is judged alone: 9 and 140 count although the same file names no language. Texts
    // are compared exactly, so "EN" and "White" fall back, as do 14 and 130, which are not among
    // the offered values. 12.0 equals 12 but is stored as a floating-point number and is refused,
    // and so is the text "12".
    const StartupCase cases[] = {
        {R"({"bevorzugte_sprache": "es", "schriftgroesse_programmfenster": 12,
             "elementfarbe_modus": "white", "verbinder_kreisgroesse": 200, "benutzer_email": "ana@werk.es"})",
         {"es", 12, "white", 200, "ana@werk.es"}},
        {R"({"schriftgroesse_programmfenster": 9, "verbinder_kreisgroesse": 140})", {"de", 9, "color", 140}},
        {R"({"bevorzugte_sprache": "EN", "schriftgroesse_programmfenster": 14,
             "elementfarbe_modus": "White", "verbinder_kreisgroesse": 130})",
         defaults},
        {R"({"bevorzugte_sprache": "fr", "schriftgroesse_programmfenster": "12",
             "elementfarbe_modus": "", "verbinder_kreisgroesse": "120"})",
         defaults},
        {R"({"schriftgroesse_programmfenster": 12.0, "verbinder_kreisgroesse": 120.0})", defaults},
        {R"({"schriftgroesse_programmfenster": true, "bevorzugte_sprache": null, "benutzer_email": 7})", defaults},
        {R"(["es", 12])", defaults},
        {"{ kaputt", defaults},
    };
    for (const StartupCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The file is written anew for each case and read again by the next call, so a value
        // cached between reads would show up here as a wrong result.
        write_file(c.file);
        const zv::StartupSettings settings = zv::read_startup_settings();
        EXPECT_EQ(settings.language, c.expected.language);
        EXPECT_EQ(settings.ui_font_size, c.expected.ui_font_size);
        EXPECT_EQ(settings.element_color_mode, c.expected.element_color_mode);
        EXPECT_EQ(settings.connector_circle_size, c.expected.connector_circle_size);
        EXPECT_EQ(settings.user_email, c.expected.user_email);
    }
}

// A new diagram passes the stored values on as they are (the setters judge
// them); only empty ones stand for the defaults, and a value of the wrong
// type for none.
TEST_F(UserDataFileTest, ANewDiagramTakesTheStoredValuesAsTheyAreAndEmptyOnesAsTheDefaults) {
    using Text = std::optional<std::string>;
    // The expected result for one file. A member without a value means that the stored value had a
    // type or size that cannot be passed on, which differs from the default.
    struct Case {
        const char* file;
        Text language;
        Text color_mode;
        std::optional<int> circle_size;
    };
    // "purple" and 130 pass although the program start would refuse them. 0 and "" stand for the
    // defaults, while "120" and 120.5 give no value because they are no integers. 99999999999 is
    // an integer but larger than an int can hold, so it gives none either. An unparsable file
    // behaves like one without keys.
    const Case cases[] = {
        {R"({"bevorzugte_sprache": "fr", "elementfarbe_modus": "purple", "verbinder_kreisgroesse": 130})", "fr",
         "purple", 130},
        {R"({"bevorzugte_sprache": "", "elementfarbe_modus": "", "verbinder_kreisgroesse": 0})", "de", "color", 100},
        {"{}", "de", "color", 100},
        {R"({"bevorzugte_sprache": 7, "elementfarbe_modus": ["white"], "verbinder_kreisgroesse": "120"})",
         std::nullopt, std::nullopt, std::nullopt},
        {R"({"verbinder_kreisgroesse": 120.5})", "de", "color", std::nullopt},
        {R"({"verbinder_kreisgroesse": 99999999999})", "de", "color", std::nullopt},
        {"{ kaputt", "de", "color", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        write_file(c.file);
        const zv::NewDiagramSettings settings = zv::read_new_diagram_settings();
        EXPECT_EQ(settings.language, c.language);
        EXPECT_EQ(settings.element_color_mode, c.color_mode);
        EXPECT_EQ(settings.connector_circle_size, c.circle_size);
    }
}

TEST_F(UserDataFileTest, TheRecentListKeepsFiveFullPathsOnceEachAndPassesOverWhatItCannotUse) {
    const QString a = appdata_.path() + "/a.qelt", b = appdata_.path() + "/b.qelt";
    // A stored list as JSON text and the paths that must be left of it, in order.
    struct Case {
        const char* stored;
        std::vector<QString> expected;
    };
    // In the third case the number, the null, the empty text and the relative path drop out;
    // "/x/./a.qelt" cleans to "/x/a.qelt", which is already there, and is skipped. The last case
    // shows that the limit cuts at the end, so "/6" goes.
    const Case cases[] = {
        {R"("a.qelt")", {}},
        {R"({"a": 1})", {}},
        {R"([1, null, "", "relativ/a.qelt", "/x/a.qelt", "/x/./a.qelt", "/x/b.qelt"])", {"/x/a.qelt", "/x/b.qelt"}},
        {R"(["/1", "/2", "/3", "/4", "/5", "/6"])", {"/1", "/2", "/3", "/4", "/5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(zv::recent_documents_from(UserData::parse(c.stored)), c.expected);
    }

    // A bad stored value is replaced, the other keys stay; the newest comes first.
    write_file(R"({"zuletzt_geoeffnet": "kaputt", "fremd": true})");
    EXPECT_TRUE(zv::remember_recent_document(a));
    EXPECT_TRUE(zv::remember_recent_document(b));
    // The path cleans to that of a. The folder x does not exist and need not, because the cleaning
    // works on the text alone. The list was b, a before this call and is a, b after it: the old
    // entry moves to the front instead of appearing twice.
    EXPECT_TRUE(zv::remember_recent_document(appdata_.path() + "/x/../a.qelt"));
    EXPECT_EQ(zv::read_recent_documents(), (std::vector<QString>{a, b}));
    EXPECT_EQ(file_json()["fremd"], true);
    EXPECT_TRUE(zv::forget_recent_document(a));
    EXPECT_EQ(file_json()["zuletzt_geoeffnet"], UserData::parse(("[\"" + b + "\"]").toStdString()));
    // The reader of this system's keys does not hand the list out.
    EXPECT_FALSE(zv::_read_user_data_file(10).contains("zuletzt_geoeffnet"));

    // An unparsable file is not written over for the list either.
    write_file("{ kaputt");
    // The broken file reads as an empty list, so the new list could be built; it is the write that
    // refuses, because it parses the file again and sees the error.
    EXPECT_FALSE(zv::remember_recent_document(a));
    EXPECT_EQ(file_bytes(), "{ kaputt");
    EXPECT_TRUE(zv::read_recent_documents().empty());
}

TEST_F(UserDataFileTest, WriteMergesIntoTheFileKeepingOtherKeysInTheirPlace) {
    write_file(R"({"fremd_a": {"x": 1}, "schriftgroesse_programmfenster": 10, "fremd_b": [1, 2]})");
    // Has one key that the file lacks, one with a new value and one foreign key whose object
    // differs. The merge works on top-level keys only, so "x" inside "fremd_a" is lost and not
    // joined with "y".
    UserData values = UserData::parse(R"({"bevorzugte_sprache": "es", "schriftgroesse_programmfenster": 12,
                                          "fremd_a": {"y": "Übergröße"}})");

    ASSERT_TRUE(zv::_write_user_data_file(values));

    // Known keys keep their place, new ones follow in the order given, values
    // replace whole; two-space indentation, non-ASCII written as it is.
    const char* expected = R"({
  "fremd_a": {
    "y": "Übergröße"
  },
  "schriftgroesse_programmfenster": 12,
  "fremd_b": [
    1,
    2
  ],
  "bevorzugte_sprache": "es",
  "user_box_field_definitions": {}
})";
    EXPECT_EQ(file_bytes().toStdString(), expected);
    // user_box_field_definitions is in the result though neither the file nor the map had it,
    // because a write makes sure that this key holds an object.
    EXPECT_EQ(values, file_json()) << "the caller's map becomes the whole file";
    // Hidden and system entries are listed too, so that a temporary file left beside the document
    // would be noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"QELT-Benutzerdaten.json"});
}

TEST_F(UserDataFileTest, NonObjectTopLevelIsReplacedByAnObject) {
    // Valid JSON that is no object has no keys to keep and is not an error, so it may be replaced,
    // unlike a text that cannot be parsed.
    write_file("[1, 2, 3]");
    UserData values = {{"elementfarbe_modus", "white"}};

    ASSERT_TRUE(zv::_write_user_data_file(values));

    EXPECT_EQ(file_json().dump(), R"({"elementfarbe_modus":"white","user_box_field_definitions":{}})");
}

// A failed write leaves the file as it was, removes nothing of the user's and
// tells both the console and the caller.
void expect_write_fails_leaving_file_untouched(const QString& path) {
    // The handle is closed before the write and opened again afterwards. Opening goes by name, so
    // the second read sees whatever file is at the path by then, even if the write had put a new
    // one in its place.
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes_before = original.readAll();
    original.close();
    UserData values = {{"schriftgroesse_programmfenster", 12}};
    const UserData values_before = values;
    // Counts the calls of the handler: one failed write must report exactly once.
    int failures = 0;

    // Capturing starts right before the write and ends right after it, so the text holds nothing
    // but what the write printed.
    testing::internal::CaptureStdout();
    const bool written = zv::_write_user_data_file(values, [&](const std::string& error) {
        ++failures;
        EXPECT_FALSE(error.empty());
    });
    const std::string console = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(written);
    EXPECT_EQ(failures, 1);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(console.rfind("Fehler in _write_user_data_file: ", 0), 0u) << console;
    // The caller's map is replaced by the merged content only after a successful write, so after a
    // failure it must still hold the one key it was given.
    EXPECT_EQ(values, values_before);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes_before);
}

TEST_F(UserDataFileTest, UnparsableFileIsNeverOverwritten) {
    // The text breaks off in the middle of a list, as a half-written file would.
    write_file(R"({"user_box_field_definitions": {"production": [)");
    expect_write_fails_leaving_file_untouched(file_path());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"QELT-Benutzerdaten.json"});
    expect_write_fails_leaving_file_untouched(file_path());  // and again, until it is mended
}

TEST_F(UserDataFileTest, FailureToWriteTheTemporaryFileLeavesTheFileUntouched) {
    // A disk with room for the file but not for a second copy of it (the CI
    // runs as root; the test fails where it cannot mount one).
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QByteArray disk = QFile::encodeName(folder());
    // The mount must come before the file is written, since it hides what the folder held until
    // then. With pages of 4 KiB, 16k makes four pages: the file of a little over 10,000 bytes
    // takes three, and a second copy needs three more but finds at most one.
    ASSERT_EQ(::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=16k"), 0) << std::strerror(errno);
    // Unmounts on every way out of the test, a failed ASSERT included. This happens before the
    // fixture removes its temporary folder, which could not delete a folder still in use as a
    // mount point. MNT_DETACH works even if something in it is still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{disk};
    write_file(R"({"schriftgroesse_programmfenster": 10, "fremd": ")" + QByteArray(10000, 'x') + R"("})");
    expect_write_fails_leaving_file_untouched(file_path());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"QELT-Benutzerdaten.json"});
}

TEST_F(UserDataFileTest, HostileFilesReadAsUnreadableAndAreNeverOverwritten) {
    // Opens and closes 50000 lists inside each other, which is well-formed JSON, so only a limit
    // on the depth can turn it away.
    const QByteArray deep = R"({"bevorzugte_sprache": )" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
    const QByteArray hostile[] = {
        R"({"fremd": 1e400, "bevorzugte_sprache": "es"})",  // a number out of range, any key
        R"({"bevorzugte_sprache": "es", "verbinder_kreisgroesse": -1e999})",
        deep,                                                // nesting that would exhaust the stack
        R"({"bevorzugte_sprache": "es", "x": ")" + QByteArray(1, '\xff') + "\"}",  // not UTF-8
    };
    for (const QByteArray& bytes : hostile) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        write_file(bytes);
        // One bad spot makes the whole file unreadable, so even the valid "es" beside it is not
        // used and the defaults appear. Looking up keys in this const object is allowed only
        // because the reader fills in each key it knows.
        const UserData values = zv::_read_user_data_file(10);
        EXPECT_EQ(values["bevorzugte_sprache"], "");
        EXPECT_EQ(values["verbinder_kreisgroesse"], 100);
        EXPECT_EQ(zv::read_startup_settings().language, "de");
        EXPECT_EQ(zv::_load_user_box_field_definitions({"production"})["production"], UserData::array());
        expect_write_fails_leaving_file_untouched(file_path());
    }
}

TEST_F(UserDataFileTest, NestingOfOurOwnDepthIsRead) {
    // The counterpart to the hostile nesting: eight levels, counted from the outer object to the
    // innermost list, must stay below the limit.
    write_file(R"({"user_box_field_definitions": {"production": [{"field_id": "a", "x": [[[[1]]]]}]},
                   "bevorzugte_sprache": "en"})");
    EXPECT_EQ(zv::read_startup_settings().language, "en");
    EXPECT_EQ(zv::_load_user_box_field_definitions({"production"})["production"].size(), 1u);
}

TEST_F(UserDataFileTest, SavingFieldDefinitionsWritesMissingKeysWithTheirDefaults) {
    write_file(R"({"fremd": "bleibt", "elementfarbe_modus": "white"})");
    const UserData definitions = UserData::parse(
        R"({"production": [{"field_id": "neues_textfeld", "field_name": "Rüstzeit",
                            "is_primary": false, "source_user": true}]})");

    // The save reads the known keys with their defaults, puts the definitions in and writes all of
    // them. "fremd" is not among them and survives only because the write merges into the file.
    zv::_save_user_box_field_definitions(definitions, 11);

    // The two keys of the file come first, then the missing ones in the order of the defaults. 11
    // is the font size passed to the save.
    EXPECT_EQ(file_json(), UserData::parse(R"({"fremd": "bleibt", "elementfarbe_modus": "white",
        "bevorzugte_sprache": "", "verbinder_kreisgroesse": 100, "schriftgroesse_programmfenster": 11,
        "benutzer_email": "", "autospeichern_sekunden": 60,
        "user_box_field_definitions": {"production": [{"field_id": "neues_textfeld", "field_name": "Rüstzeit",
                                                       "is_primary": false, "source_user": true}]}})"));
}

TEST_F(UserDataFileTest, LoadingFieldDefinitionsGivesOneListPerBuiltInType) {
    write_file(R"({"user_box_field_definitions": {"fremder_typ": [{"field_id": "x"}],
                   "logistics": "kein Liste", "production": [{"field_id": "a"}, 7]}})");

    // The result follows the request, not the file: "heading" is missing there and gets an empty
    // list, the text under "logistics" is replaced by one, and "fremder_typ" was not asked for.
    // What is inside a list is not checked, so the 7 stays.
    const UserData lists = zv::_load_user_box_field_definitions({"heading", "production", "logistics"});

    EXPECT_EQ(lists.dump(), R"({"heading":[],"production":[{"field_id":"a"},7],"logistics":[]})");
}

TEST_F(UserDataFileTest, MigrationConvertsGermanTypeNamesAfterOneBackup) {
    const QByteArray original = R"({"fremd": 1, "user_box_field_definitions": {
        "produktion": [{"field_id": "a"}], "note": [], "raute_material": []}, "bevorzugte_sprache": "en"})";
    write_file(original);
    // A time 1000 hours back cannot be mistaken for that of a file just written, so the backup has
    // it only if it was copied on purpose.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1000);
    std::filesystem::last_write_time(fs_path(file_path()), old_time);

    zv::_migrate_user_data_types_to_english();

    // "note" keeps its name, and the foreign key and the language stay in their places.
    EXPECT_EQ(file_json().dump(), R"({"fremd":1,"user_box_field_definitions":{"production":[{"field_id":"a"}],)"
                                  R"("note":[],"rhomb_material":[]},"bevorzugte_sprache":"en"})");
    EXPECT_EQ(read_raw(backup_path()), original);
    EXPECT_EQ(std::filesystem::last_write_time(fs_path(backup_path())), old_time);

    // A later start finds nothing to convert and leaves both files alone.
    const QByteArray converted = file_bytes();
    // An unchanged time shows that the second run did not write at all, not merely that it wrote
    // the same bytes.
    const auto converted_time = std::filesystem::last_write_time(fs_path(file_path()));
    zv::_migrate_user_data_types_to_english();
    EXPECT_EQ(file_bytes(), converted);
    EXPECT_EQ(std::filesystem::last_write_time(fs_path(file_path())), converted_time);
    EXPECT_EQ(read_raw(backup_path()), original);
    EXPECT_EQ(std::filesystem::last_write_time(fs_path(backup_path())), old_time);
}

TEST_F(UserDataFileTest, MigrationLetsTheLaterOfGermanAndEnglishNameWin) {
    // In the first case "produktion" opens the second place with [1] and "production" then puts
    // [2] there. In the second the order is reversed and [1] wins. The place is that of whichever
    // name came first.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"heading": [0], "produktion": [1], "note": [3], "production": [2]})",
         R"({"heading":[0],"production":[2],"note":[3]})"},
        {R"({"heading": [0], "production": [2], "note": [3], "produktion": [1]})",
         R"({"heading":[0],"production":[1],"note":[3]})"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        // The first case leaves a backup behind, so the second runs with one already there and is
        // converted all the same.
        write_file(QByteArray(R"({"user_box_field_definitions": )") + before + "}");
        zv::_migrate_user_data_types_to_english();
        EXPECT_EQ(file_json()["user_box_field_definitions"].dump(), after);
    }
}

TEST_F(UserDataFileTest, MigrationNeverOverwritesAnExistingBackup) {
    write_file(R"({"user_box_field_definitions": {"produktion": []}})");
    // The old backup differs from the current file on purpose, so a copy made over it would show.
    write_raw(backup_path(), "alte Sicherung");

    zv::_migrate_user_data_types_to_english();

    EXPECT_EQ(read_raw(backup_path()), "alte Sicherung");
    EXPECT_EQ(file_json()["user_box_field_definitions"].dump(), R"({"production":[]})");
}

TEST_F(UserDataFileTest, MigrationLeavesFilesWithoutGermanNamesAlone) {
    zv::_migrate_user_data_types_to_english();
    EXPECT_FALSE(QFileInfo::exists(file_path()));

    // The text is on one line, while a write would indent it, so equal bytes prove that nothing
    // was written. "special_x" is in no table and counts as a name that needs no conversion.
    const QByteArray english_only = R"({"user_box_field_definitions": {"production": [], "special_x": []}})";
    write_file(english_only);
    zv::_migrate_user_data_types_to_english();
    EXPECT_EQ(file_bytes(), english_only);
    EXPECT_FALSE(QFileInfo::exists(backup_path()));
}

}  // namespace
