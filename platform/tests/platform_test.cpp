/*
 * Checks the folder and font lookups by pointing APPDATA and WINDIR at chosen values and comparing
 * the paths that come back. The lookups read the environment when called, so a ScopedEnv has to be
 * in place before the call and alive until the last one. Paths go through cleanPath where they are
 * compared whole, so that separators do not matter.
 */
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets (or unsets) an environment variable for one test and restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name), saved_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnv() { set(saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QByteArray>& value) {
        if (value) qputenv(name_, *value);
        else qunsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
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

TEST(UserDataFolder, FallsBackToHomeWhereAppdataUnsetOrEmpty) {
    // No value unsets the variable, "" sets it to nothing; both must lead to the home directory.
    for (const std::optional<QByteArray>& value : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        ScopedEnv env("APPDATA", value);
        EXPECT_EQ(QDir::cleanPath(user_data_folder()), QDir::homePath() + "/QELT-Zuvudever-Tool");
    }
}

TEST(WindowsFontsFolder, IsTheFontsFolderOfWindir) {
    // The folder need not exist, since only the path is computed.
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
    QFile file(segoe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, because the lookup checks only that it exists.
    file.close();
    ScopedEnv env("WINDIR", windir.path().toUtf8());
    EXPECT_EQ(QDir::cleanPath(bold_font_file()), segoe);
}

TEST(BoldFontFile, FallsBackToAnExistingBoldFaceWithoutSegoe) {
    // The temporary directory has no Fonts folder, so the Segoe path cannot exist there.
    QTemporaryDir windir;
    ScopedEnv env("WINDIR", windir.path().toUtf8());
    const QString path = bold_font_file();
    // Without the family the lookup may return the missing Segoe path, and the expectations below
    // would not hold.
    if (!QFontDatabase::families().contains("Open Sans")) GTEST_SKIP() << "fallback family not installed";
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(path.endsWith("OpenSans-Bold.ttf")) << path.toStdString();
}

}  // namespace
