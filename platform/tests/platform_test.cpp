/*
 * Checks where the user data and the fonts are looked up by pointing environment variables at
 * temporary folders, which works because the platform functions read those variables at each call.
 * ScopedEnv sets a variable for one scope and puts the old state back, so tests do not affect each
 * other. Outside Windows the XdgUserDataFolder fixture gives each test a home of its own, where a
 * test lays out an old folder, asks for the user data folder, and then checks the files at both
 * places and the console text. Asking for the folder is itself what triggers the move.
 */
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// Sets (or unsets) an environment variable for one test and restores it.
class ScopedEnv {
public:
    // The old value is read in the initialiser list, before the body overwrites it. Unset is kept
    // apart from empty, because qgetenv returns an empty array for both and the restore would
    // otherwise turn an unset variable into an empty one.
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnv() { set(saved_); }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QByteArray>& value) {
        if (value) qputenv(name_, *value);
        else qunsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<QByteArray> saved_;
};

using zv::platform::bold_font_file;
using zv::platform::user_data_folder;
using zv::platform::windows_fonts_folder;

TEST(UserDataFolder, LiesInAppdataWhereSet) {
    QTemporaryDir appdata;
    ScopedEnv env("APPDATA", appdata.path().toUtf8());
    EXPECT_EQ(QDir::cleanPath(user_data_folder()), appdata.path() + "/QELT-Zuvudever-Tool");
    EXPECT_FALSE(QFileInfo::exists(user_data_folder())) << "computing the folder must not create it";
}

#ifdef Q_OS_WIN
TEST(UserDataFolder, FallsBackToHomeWhereAppdataUnsetOrEmpty) {
    // Unset and empty read the same through qEnvironmentVariable, so both must lead to the home
    // directory.
    for (const std::optional<QByteArray>& value : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        ScopedEnv env("APPDATA", value);
        EXPECT_EQ(QDir::cleanPath(user_data_folder()), QDir::homePath() + "/QELT-Zuvudever-Tool");
    }
}
#else
// A home and a configuration folder of their own for one test, without
// APPDATA.
class XdgUserDataFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid() && config_.isValid()); }

    QString home() const { return home_.path(); }
    QString legacy() const { return home() + "/QELT-Zuvudever-Tool"; }
    QString fresh() const { return home() + "/.config/zuvudever"; }

    // Returns void because the ASSERT macros leave the function they stand in with a plain return.
    // Missing parent folders are made, and an existing file is overwritten.
    static void write(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // The marker keeps a file that is missing or cannot be opened from comparing equal to an empty
    // one.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // The folder and what it printed.
    static std::pair<QString, std::string> folder_and_console() {
        ::testing::internal::CaptureStdout();
        const QString folder = QDir::cleanPath(user_data_folder());
        return {folder, ::testing::internal::GetCapturedStdout()};
    }

    // The folders are declared before the variables that use their paths: home_env_ reads home_
    // while it is initialised. Destruction runs backwards, so HOME is restored before the
    // temporary home is deleted.
    QTemporaryDir home_;
    QTemporaryDir config_;
    ScopedEnv appdata_{"APPDATA", std::nullopt};
    // Both the old folder and ~/.config are derived from the home directory. Without this, the
    // tests would move the real user data of whoever runs them.
    ScopedEnv home_env_{"HOME", home_.path().toUtf8()};
    ScopedEnv xdg_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(XdgUserDataFolder, IsTheProgramsFolderInTheConfigurationFolder) {
    EXPECT_EQ(QDir::cleanPath(user_data_folder()), fresh());
    {
        // Hides the fixture's unset variable until the block ends, then restores that unset state.
        ScopedEnv xdg("XDG_CONFIG_HOME", config_.path().toUtf8());
        EXPECT_EQ(QDir::cleanPath(user_data_folder()), config_.path() + "/zuvudever");
    }
    // A relative or empty XDG_CONFIG_HOME does not count, nor an empty APPDATA.
    for (const QByteArray& value : {QByteArray("relative/config"), QByteArray("")}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", value);
        ScopedEnv appdata("APPDATA", QByteArray(""));
        EXPECT_EQ(QDir::cleanPath(user_data_folder()), fresh());
    }
    // A fresh machine: nothing is made by asking.
    EXPECT_FALSE(QFileInfo::exists(fresh()));
    // The adoption returns as soon as it finds no old folder, before it would create the parent of
    // the new one.
    EXPECT_FALSE(QFileInfo::exists(home() + "/.config"));
}

TEST_F(XdgUserDataFolder, AppdataWinsAndLeavesTheOldFolderAlone) {
    write(legacy() + "/QELT-Benutzerdaten.json", "{}");
    QTemporaryDir appdata;
    ScopedEnv env("APPDATA", appdata.path().toUtf8());
    const auto [folder, console] = folder_and_console();
    EXPECT_EQ(folder, appdata.path() + "/QELT-Zuvudever-Tool");
    EXPECT_TRUE(QFileInfo::exists(legacy() + "/QELT-Benutzerdaten.json"));
    EXPECT_FALSE(QFileInfo::exists(fresh()));
    EXPECT_EQ(console, "");
}

// The new place does not exist and the old folder holds no relative link, so the whole folder goes
// over in one rename once .config has been made.
TEST_F(XdgUserDataFolder, TheOldFolderIsMovedOverOnceWithALine) {
    write(legacy() + "/QELT-Benutzerdaten.json", R"({"bevorzugte_sprache": "es"})");
    write(legacy() + "/QELT-Benutzerdaten - Sicherung vor V031.json", "{}");
    write(legacy() + "/QELT-Wiederherstellung/kopie.qelt", "{}");
    const auto [folder, console] = folder_and_console();
    EXPECT_EQ(folder, fresh());
    EXPECT_EQ(read(fresh() + "/QELT-Benutzerdaten.json"), R"({"bevorzugte_sprache": "es"})");
    EXPECT_TRUE(QFileInfo::exists(fresh() + "/QELT-Benutzerdaten - Sicherung vor V031.json"));
    EXPECT_TRUE(QFileInfo::exists(fresh() + "/QELT-Wiederherstellung/kopie.qelt"));
    EXPECT_FALSE(QFileInfo::exists(legacy()));
    EXPECT_NE(console.find(legacy().toStdString()), std::string::npos) << console;
    EXPECT_NE(console.find(fresh().toStdString()), std::string::npos) << console;

    // Once: the next read finds nothing to move and says nothing.
    write(fresh() + "/QELT-Benutzerdaten.json", R"({"bevorzugte_sprache": "de"})");
    const auto [again, quiet] = folder_and_console();
    EXPECT_EQ(again, fresh());
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(read(fresh() + "/QELT-Benutzerdaten.json"), R"({"bevorzugte_sprache": "de"})");
}

// Both places have the folder, so it is merged entry by entry. The JSON file exists twice and
// stays behind, which also keeps the old folder from being removed; the recovery folder is merged
// in the same way one level down.
TEST_F(XdgUserDataFolder, NeverOverAnExistingNewFile) {
    write(legacy() + "/QELT-Benutzerdaten.json", "alt");
    write(legacy() + "/QELT-Wiederherstellung/alte-kopie.qelt", "{}");
    write(fresh() + "/QELT-Benutzerdaten.json", "neu");
    write(fresh() + "/QELT-Wiederherstellung/neue-kopie.qelt", "{}");
    const auto [folder, console] = folder_and_console();
    EXPECT_EQ(read(fresh() + "/QELT-Benutzerdaten.json"), "neu");
    EXPECT_EQ(read(legacy() + "/QELT-Benutzerdaten.json"), "alt");
    // What the new place lacks still moves over, into the folder it already has.
    EXPECT_TRUE(QFileInfo::exists(fresh() + "/QELT-Wiederherstellung/alte-kopie.qelt"));
    EXPECT_TRUE(QFileInfo::exists(fresh() + "/QELT-Wiederherstellung/neue-kopie.qelt"));
    // The line about a successful move names only the old folder, so finding the file's full path
    // proves that the line about the entry left behind was printed.
    EXPECT_NE(console.find(legacy().toStdString() + "/QELT-Benutzerdaten.json"), std::string::npos) << console;
    // The file left behind is named once per run, not at every read.
    EXPECT_EQ(folder_and_console().second, "");
    EXPECT_EQ(read(legacy() + "/QELT-Benutzerdaten.json"), "alt");
}

TEST_F(XdgUserDataFolder, ASymlinkedOldFileMovesAsALinkToTheSameFile) {
    write(home() + "/dotfiles/benutzerdaten.json", R"({"verbinder_kreisgroesse": 140})");
    ASSERT_TRUE(QDir().mkpath(legacy()));
    // Relative, as a dotfile manager makes it: renamed as it is, it would point elsewhere.
    ASSERT_EQ(::symlink("../dotfiles/benutzerdaten.json", (legacy() + "/QELT-Benutzerdaten.json").toUtf8().constData()),
              0);
    // From the old folder the link leads to dotfiles in the home directory; from .config/zuvudever
    // the same text would lead to .config/dotfiles. The relative link therefore rules out the
    // single rename, and a new link with the absolute target is made.
    folder_and_console();
    const QFileInfo moved(fresh() + "/QELT-Benutzerdaten.json");
    EXPECT_TRUE(moved.isSymLink());
    EXPECT_EQ(QDir::cleanPath(moved.symLinkTarget()), home() + "/dotfiles/benutzerdaten.json");
    EXPECT_EQ(read(moved.filePath()), R"({"verbinder_kreisgroesse": 140})");
    EXPECT_FALSE(QFileInfo::exists(legacy()));
}

TEST_F(XdgUserDataFolder, ASymlinkedOldFolderMovesAsALink) {
    write(home() + "/elsewhere/QELT-Benutzerdaten.json", "{}");
    ASSERT_EQ(::symlink("elsewhere", legacy().toUtf8().constData()), 0);
    folder_and_console();
    const QFileInfo moved(fresh());
    EXPECT_TRUE(moved.isSymLink());
    EXPECT_EQ(QDir::cleanPath(moved.symLinkTarget()), home() + "/elsewhere");
    EXPECT_TRUE(QFileInfo::exists(fresh() + "/QELT-Benutzerdaten.json"));
    // Asks for the link itself, since QFileInfo::exists follows links and is also false for a
    // dangling one.
    EXPECT_FALSE(QFileInfo(legacy()).isSymLink());
}

TEST_F(XdgUserDataFolder, AnUnreadableOldFileMovesWithItsMode) {
    write(legacy() + "/QELT-Benutzerdaten.json", "{}");
    ASSERT_TRUE(QFile::setPermissions(legacy() + "/QELT-Benutzerdaten.json", QFileDevice::Permissions()));
    // A rename needs write permission on the folders, not on the file, so a file with no
    // permission bits can still move.
    folder_and_console();
    // It may still hold the user's data: it moves as it is, never replaced by a fresh one.
    const QFileInfo moved(fresh() + "/QELT-Benutzerdaten.json");
    EXPECT_TRUE(moved.exists());
    EXPECT_EQ(moved.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner), QFileDevice::Permissions());
    EXPECT_FALSE(QFileInfo::exists(legacy()));
}

TEST_F(XdgUserDataFolder, AnOldFolderThatCannotBeMovedStaysAndIsNamed) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may move anything";
    write(legacy() + "/QELT-Benutzerdaten.json", "{}");
    // The home folder read-only: nothing can leave it.
    ASSERT_TRUE(QFile::setPermissions(home(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto [folder, console] = folder_and_console();
    // Write permission comes back before the checks, so that the temporary home can be deleted
    // whatever they find.
    QFile::setPermissions(home(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(folder, fresh());
    EXPECT_TRUE(QFileInfo::exists(legacy() + "/QELT-Benutzerdaten.json"));
    // These words stand in the lines for entries left behind or failed, but not in the one for a
    // successful move.
    EXPECT_NE(console.find("nicht verschoben"), std::string::npos) << console;
}
#endif

TEST(WindowsFontsFolder, IsTheFontsFolderOfWindir) {
    // The folder need not exist: with WINDIR set, the path is only put together, on any system.
    ScopedEnv env("WINDIR", QByteArray("/some/windows"));
    EXPECT_EQ(QDir::cleanPath(windows_fonts_folder()), "/some/windows/Fonts");
}

#ifndef Q_OS_WIN
TEST(WindowsFontsFolder, IsAnExistingSystemFolderWithoutWindir) {
    ScopedEnv env("WINDIR", std::nullopt);
    const QString folder = windows_fonts_folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}
#endif

TEST(BoldFontFile, PrefersSegoeBoldInTheFontsFolder) {
    QTemporaryDir windir;
    ASSERT_TRUE(QDir(windir.path()).mkpath("Fonts"));
    const QString segoe = windir.path() + "/Fonts/segoeuib.ttf";
    // An empty file is enough, because the lookup tests only that the file exists and never loads
    // it.
    QFile file(segoe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScopedEnv env("WINDIR", windir.path().toUtf8());
    EXPECT_EQ(QDir::cleanPath(bold_font_file()), segoe);
}

TEST(BoldFontFile, FallsBackToAnExistingBoldFaceWithoutSegoe) {
    QTemporaryDir windir;
    ScopedEnv env("WINDIR", windir.path().toUtf8());
    const QString path = bold_font_file();
    // Without the fallback font the function returns the Segoe path although no such file exists,
    // so the checks below hold only where the family is installed.
    if (!QFontDatabase::families().contains("Open Sans")) GTEST_SKIP() << "fallback family not installed";
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(path.endsWith("OpenSans-Bold.ttf")) << path.toStdString();
}

}  // namespace
