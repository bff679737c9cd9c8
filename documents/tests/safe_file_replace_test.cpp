// Rewriting a user's file changes its content and nothing else: its mode, its
// links and every other file stay as they were, and a save that cannot be
// made leaves the file as it was, with no temporary file beside it.

#include "documents/safe_file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace zv::testing {
namespace {

// Serves as both the user id and the group id.
constexpr uid_t NOBODY = 65534;
const std::string OLD_BYTES = "{\n  \"version\": 12,\n  \"alt\": true\n}\n";
// The letters outside ASCII take more than one byte each, so a length counted in characters would
// cut the content short.
const std::string NEW_BYTES = "{\n  \"version\": 12,\n  \"neu\": \"Übergröße\"\n}\n";

// A folder under /tmp that the unprivileged user can enter and write.
class Folder {
public:
    // QTemporaryDir makes a folder that only its owner may enter. Without the wider mode the
    // unprivileged child would be refused at this folder already, and the permission cases would
    // pass for the wrong reason.
    Folder() : dir_("/tmp/zv-safe-replace-XXXXXX") { ::chmod(dir_.path().toLocal8Bit().constData(), 0777); }
    bool valid() const { return dir_.isValid(); }
    // Without a name this is the folder itself; a name may lead into a subfolder, as in
    // "ablage/neu.qelt".
    QString path(const QString& name = {}) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }

private:
    // Deletes the folder with its content when the test leaves its scope, on a failed assertion
    // too.
    QTemporaryDir dir_;
};

// The system calls take bytes in the encoding of file names. The result is a temporary that lives
// until the end of the full expression, which covers the call it is passed to.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

void write_file(const QString& path, const std::string& bytes, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    file.close();
    // The mode is set after the writing: a mode given at creation would be cut by the umask, and a
    // file that is to be 0444 has to be filled first.
    ASSERT_EQ(::chmod(native(path).constData(), mode), 0);
}

std::string file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(unreadable)");
}

mode_t mode_of(const QString& path) {
    struct stat status {};
    // lstat looks at the name itself, so a link put in place of the file would show its own mode.
    // The mask keeps the permission bits with setuid, setgid and sticky; the failure value lies
    // outside it and equals no expected mode.
    return ::lstat(native(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
}

using Names = std::vector<std::string>;

// Every name in the folder, sorted, hidden ones and dangling links included.
Names entries(const QString& folder) {
    Names names;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    // Sorts by bytes, the order in which the expected lists are written or sorted, whatever order
    // QDir returned.
    std::sort(names.begin(), names.end());
    return names;
}

void make_link(const QString& link, const QString& destination) {
    ASSERT_EQ(::symlink(native(destination).constData(), native(link).constData()), 0) << std::strerror(errno);
}

std::string link_destination(const QString& link) {
    char buffer[4096];
    const ssize_t length = ::readlink(native(link).constData(), buffer, sizeof buffer);
    // readlink adds no terminating null, so the text is built from the returned length.
    return length < 0 ? std::string("(no link)") : std::string(buffer, std::size_t(length));
}

bool replace(const QString& target, const std::string& bytes, std::string& error) {
    return replace_file_contents(target, bytes, error);
}

TEST(SafeFileReplace, KeepsTheModeOfTheFile) {
    for (const mode_t mode : {0600, 0644, 0640, 0755}) {
        // The trace prints the mode in decimal: 0600 appears as 384.
        SCOPED_TRACE(mode);
        Folder folder;
        ASSERT_TRUE(folder.valid());
        const QString target = folder.path("Plan.qelt");
        write_file(target, OLD_BYTES, mode);
        std::string error;

        ASSERT_TRUE(replace(target, NEW_BYTES, error)) << error;

        EXPECT_EQ(file_bytes(target), NEW_BYTES);
        EXPECT_EQ(mode_of(target), mode);
        // The target must be the only name left, so a forgotten temporary file fails the test.
        EXPECT_EQ(entries(folder.path()), Names{"Plan.qelt"});
    }
}

TEST(SafeFileReplace, KeepsTheOwnerAndGroupOfTheFile) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const QString target = folder.path("Plan.qelt");
    write_file(target, OLD_BYTES, 0600);
    // Only root may give a file away. The test runs as root, so a replacement that took the owner
    // of the running process would differ from the owner set here.
    ASSERT_EQ(::chown(native(target).constData(), NOBODY, NOBODY), 0) << "the test needs root: " << std::strerror(errno);
    std::string error;

    ASSERT_TRUE(replace(target, NEW_BYTES, error)) << error;

    struct stat status {};
    ASSERT_EQ(::stat(native(target).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, NOBODY);
    EXPECT_EQ(status.st_gid, NOBODY);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A new file starts from 0666 less the bits of the umask: 022 gives 0644, 077 gives 0600 and 002
// gives 0664.
TEST(SafeFileReplace, ANewFileGetsTheModeTheUmaskGives) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.umask);
        Folder folder;
        ASSERT_TRUE(folder.valid());
        // The umask belongs to the whole process. It is put back before the first assertion on the
        // result, because a failed one leaves the test at once and later tests would run with the
        // changed mask.
        const mode_t before = ::umask(c.umask);
        std::string error;
        const bool written = replace(folder.path("Neu.qelt"), NEW_BYTES, error);
        ::umask(before);

        ASSERT_TRUE(written) << error;
        EXPECT_EQ(file_bytes(folder.path("Neu.qelt")), NEW_BYTES);
        EXPECT_EQ(mode_of(folder.path("Neu.qelt")), c.mode);
        EXPECT_EQ(entries(folder.path()), Names{"Neu.qelt"});
    }
}

// The save goes through the links to the file at the end of the chain; the
// links stay links. "@" stands for the test folder (an absolute link).
TEST(SafeFileReplace, WritesThroughSymlinks) {
    const struct {
        const char* name;
        std::vector<std::pair<QString, QString>> links;  // link, destination, in the order made
        QString saved;                                    // the name the user saves to
        QString real;                                     // the file that must get the content
        bool real_exists;
    } cases[] = {
        {"one link", {{"Plan.qelt", "echt.qelt"}}, "Plan.qelt", "echt.qelt", true},
        {"chain of two, absolute then relative to the link's folder",
         {{"Plan.qelt", "@/ablage/zwischen.qelt"}, {"ablage/zwischen.qelt", "echt.qelt"}},
         "Plan.qelt",
         "ablage/echt.qelt",
         true},
        {"dangling link", {{"Plan.qelt", "ablage/neu.qelt"}}, "Plan.qelt", "ablage/neu.qelt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        ASSERT_TRUE(folder.valid());
        // Made for each case, also where no link leads there, so that the listing of this folder
        // below works for all of them.
        ASSERT_TRUE(QDir(folder.path()).mkdir("ablage"));
        if (c.real_exists) write_file(folder.path(c.real), OLD_BYTES, 0600);
        // A link can be made before its destination exists. In the chain, "Plan.qelt" leads by an
        // absolute path to "ablage/zwischen.qelt", whose relative "echt.qelt" counts from the
        // folder of that link and so means "ablage/echt.qelt".
        for (const auto& [link, destination] : c.links)
            make_link(folder.path(link), QString(destination).replace("@", folder.path()));
        const Names names_before = entries(folder.path());
        const Names stored_before = entries(folder.path("ablage"));
        std::string error;

        ASSERT_TRUE(replace(folder.path(c.saved), NEW_BYTES, error)) << error;

        EXPECT_EQ(file_bytes(folder.path(c.real)), NEW_BYTES);
        // isFile follows links and would also accept a link to a file, hence the second check.
        EXPECT_TRUE(QFileInfo(folder.path(c.real)).isFile() && !QFileInfo(folder.path(c.real)).isSymLink());
        // A file that was only created by the save has no earlier mode to keep.
        if (c.real_exists) {
            EXPECT_EQ(mode_of(folder.path(c.real)), 0600u);
        }
        for (const auto& [link, destination] : c.links) {
            EXPECT_EQ(link_destination(folder.path(link)),
                      QString(destination).replace("@", folder.path()).toStdString())
                << link.toStdString() << " is no longer the same link";
        }
        EXPECT_EQ(entries(folder.path()), names_before);
        Names stored_after = stored_before;
        // For the dangling link the folder was empty before, so afterwards it must hold "neu.qelt"
        // and nothing else. In the other cases the listing must not change.
        if (!c.real_exists) stored_after = {QFileInfo(c.real).fileName().toStdString()};
        EXPECT_EQ(entries(folder.path("ablage")), stored_after);
    }
}

// Links planted under the names a save might use for its temporary file must
// not lead the save to write, create or replace what they point to.
TEST(SafeFileReplace, PlantedTemporaryLinksAreNotFollowed) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("fremd"));
    const QString victim = folder.path("fremd/opfer.txt");
    const QString never_created = folder.path("fremd/angelegt.txt");
    write_file(victim, "geheim", 0644);
    const QString target = folder.path("Plan.qelt");
    write_file(target, OLD_BYTES, 0644);
    // Each of these links leads to an existing file, whose content would change if the save wrote
    // through one of them.
    const QStringList planted = {"Plan.qelt.tmp", ".Plan.qelt.tmp", "Plan.qelt~", "Plan.qelt.new", ".Plan.qelt.swp",
                                 "Plan.qelt.tmp-AAAAAA"};
    for (const QString& name : planted) make_link(folder.path(name), victim);
    // This one dangles: following it would show as a newly created file, not as changed content.
    make_link(folder.path("Plan.qelt.bak"), never_created);
    std::string error;

    ASSERT_TRUE(replace(target, NEW_BYTES, error)) << error;

    EXPECT_EQ(file_bytes(target), NEW_BYTES);
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(file_bytes(victim), "geheim");
    EXPECT_FALSE(QFileInfo::exists(never_created));
    // All planted links must still be there under their names and with their old destinations; a
    // save that cleared one away or reused its name would fail here.
    Names expected = {"Plan.qelt", "Plan.qelt.bak", "fremd"};
    for (const QString& name : planted) {
        EXPECT_EQ(link_destination(folder.path(name)), victim.toStdString()) << name.toStdString();
        expected.push_back(name.toStdString());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(folder.path()), expected);
}

// Unmounts the small disk however the test ends.
struct Mounted {
    QByteArray path;
    // MNT_DETACH takes the mount out of the tree even while something on it is still in use.
    ~Mounted() { ::umount2(path.constData(), MNT_DETACH); }
};

TEST(SafeFileReplace, AFullDiskIsReportedAndLeavesTheOldFile) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("klein"));
    const QString disk = folder.path("klein");
    // A file system in memory limited to 64 KiB, so the test can fill it without touching the real
    // disk.
    ASSERT_EQ(::mount("tmpfs", native(disk).constData(), "tmpfs", 0, "size=64k"), 0)
        << "mounting a small disk needs root: " << std::strerror(errno);
    // Declared after the folder and so destroyed before it: the disk is unmounted by the time the
    // folder is deleted.
    const Mounted mounted{native(disk)};
    const QString target = disk + "/Plan.qelt";
    write_file(target, OLD_BYTES, 0600);
    std::string error;

    // 256 KiB is four times what the disk holds, so the writing has to fail partway, after the old
    // file is already there.
    EXPECT_FALSE(replace(target, std::string(256 * 1024, 'x'), error));

    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_NE(error.find(target.toStdString()), std::string::npos) << error;
    EXPECT_EQ(file_bytes(target), OLD_BYTES);
    // The unfinished new content must be gone too, or it would go on filling the disk.
    EXPECT_EQ(entries(disk), Names{"Plan.qelt"});
}

struct Outcome {
    bool replaced = false;
    std::string error;
};

// Runs the save in a child process as the unprivileged user: root may write
// anything, which would hide every permission case.
Outcome replace_as_nobody(const QString& target, const std::string& bytes) {
    // The child writes its report to channel[1] and the parent reads it from channel[0].
    int channel[2];
    if (::pipe(channel) != 0) return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string report;
        bool replaced = false;
        // The order matters: the extra groups and the group id go first, since the process may no
        // longer change them once it has given up the root user id. A test not started as root
        // skips the change and saves as its own user.
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                                ::setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
            report = std::string("cannot drop to the unprivileged user: ") + std::strerror(errno);
        } else if (::geteuid() == 0) {
            report = "still root";
        } else {
            replaced = replace(target, bytes, report);
        }
        // The report is one digit and then the error text: "1" for a save that was made,
        // "0Permission denied" for one refused with that text.
        report.insert(0, replaced ? "1" : "0");
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    // Reads until the child's end is closed and read returns 0. The parent had to close its own
    // copy of the writing end first, or this loop would wait forever.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Even a failed save sends its digit, so an empty report means the child ended before it could
    // write.
    if (report.empty()) return {false, "the child reported nothing"};
    return {report[0] == '1', report.substr(1)};
}

// Each case leaves the folder `folder_name` of the test folder holding what it
// held, and the file as it was.
TEST(SafeFileReplace, TargetsTheUserMayNotWriteAreRefusedAndLeftAsTheyWere) {
    // The first two cases pull apart the two permissions involved. A 0444 file in a 0777 folder
    // could be replaced by a rename, which needs only the folder's permission, yet must be
    // refused. A 0666 file in a 0555 folder could be written in place, but is refused as well.
    const struct {
        const char* name;
        bool as_nobody;
        mode_t file_mode;    // 0: no file
        mode_t folder_mode;  // of the folder that holds the file
        bool target_is_folder;
        const char* cause;
    } cases[] = {
        {"read-only file", true, 0444, 0777, false, "Permission denied"},
        {"folder the user may not write", true, 0666, 0555, false, "Permission denied"},
        {"new file in a folder the user may not write", true, 0, 0555, false, "Permission denied"},
        {"a folder as the target", false, 0, 0777, true, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        ASSERT_TRUE(folder.valid());
        const QString holder = folder.path("ablage");
        ASSERT_TRUE(QDir(folder.path()).mkdir("ablage"));
        const QString target = holder + "/Plan.qelt";
        if (c.file_mode != 0) {
            write_file(target, OLD_BYTES, c.file_mode);
        }
        if (c.target_is_folder) {
            ASSERT_TRUE(QDir(holder).mkdir("Plan.qelt"));
        }
        // Set only now, when the file or folder inside exists, since a 0555 folder takes no new
        // entries from an ordinary user.
        ASSERT_EQ(::chmod(native(holder).constData(), c.folder_mode), 0);
        const Names before = entries(holder);

        Outcome outcome;
        if (c.as_nobody) {
            outcome = replace_as_nobody(target, NEW_BYTES);
            // Failing to become the unprivileged user is a fault of the setup. It ends the test
            // here so that it isn't taken for the refusal being tested.
            ASSERT_EQ(outcome.error.find("cannot drop"), std::string::npos) << outcome.error;
            ASSERT_EQ(outcome.error.find("still root"), std::string::npos) << outcome.error;
        } else {
            outcome.replaced = replace(target, NEW_BYTES, outcome.error);
        }

        EXPECT_FALSE(outcome.replaced);
        EXPECT_NE(outcome.error.find(c.cause), std::string::npos) << outcome.error;
        // The message must also say where it happened, not only give the cause.
        EXPECT_NE(outcome.error.find(folder.path().toStdString()), std::string::npos) << outcome.error;
        if (c.file_mode != 0) {
            EXPECT_EQ(file_bytes(target), OLD_BYTES);
            EXPECT_EQ(mode_of(target), c.file_mode);
        }
        // For the cases without a file this is the main check: the listing shows that neither the
        // target nor a temporary file was created.
        EXPECT_EQ(entries(holder), before);
        ::chmod(native(holder).constData(), 0777);  // so that the folder can be removed
    }
}

TEST(SafeFileReplace, AMissingFolderIsReportedByName) {
    Folder folder;
    ASSERT_TRUE(folder.valid());
    const QString target = folder.path("fehlt/Plan.qelt");
    std::string error;

    EXPECT_FALSE(replace(target, NEW_BYTES, error));

    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_NE(error.find(folder.path("fehlt").toStdString()), std::string::npos) << error;
    // The save must not make the missing folder on its own, so the test folder stays empty.
    EXPECT_TRUE(entries(folder.path()).empty());
}

}  // namespace
}  // namespace zv::testing
