// Autosave and recovery through the real window: when a copy is written, what
// it holds, when it goes, and the start-up offer of the copies that instances
// which are gone left behind.

#include "window_fixture.h"

#include "app/close_prompt.h"
#include "app/settings_dialog.h"
#include "documents/recovery_copies.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace zv::window_test {
namespace {

// Drives the autosave of a real window and the recovery of copies that ended instances left, and
// judges both by the files on disk. Most tests switch the timer off, call autosave_now()
// themselves and then wait_for_worker(), because the disk may be looked at only after the worker
// is done. An orphaned copy is a planted file without a lock; its bytes usually come from a first
// window that saved and was destroyed before the window under test starts. Replaced functions in
// document_dialogs() answer the questions, while two tests drive the real recovery question and
// the real settings dialog.
nlohmann::ordered_json read_json_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The false argument turns parse exceptions off, so malformed text comes back as a discarded
    // value. A file that can't be opened gives a null value instead.
    return nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
}

// Looks only at files directly in the folder, so a copy moved to a subfolder no longer counts. A
// folder that does not exist gives an empty list.
QStringList copies_in(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.qelt")}, QDir::Files);
}

class RecoveryTest : public ValueStreamTest {
protected:
    // An interval of zero keeps a timed autosave from falling between a test's steps. The window
    // belongs to the fixture's tool_, so the returned reference ends with tool_.reset().
    ValueStreamTool& start_without_timer() {
        ValueStreamTool& tool = start();
        tool.autosave().set_interval_seconds(0);  // the tests say when
        return tool;
    }

    // The copy an instance that was killed left: a document and no lock.
    QString plant_orphan(const QString& name, const QByteArray& bytes, const QDateTime& written) {
        // Planting may happen before any window has made the folder; mkpath also succeeds when it
        // is already there.
        QDir().mkpath(recovery_folder());
        const QString path = QDir(recovery_folder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();  // a later flush would stamp the file anew
        // setFileTime needs the file open, so the stamp comes before close(). The recovery
        // question later shows this time as the time of the copy.
        EXPECT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();
        return path;
    }

    // A whole document of one production box, as a save of another window wrote it.
    QByteArray document_with_one_box(const QString& file_name) {
        // Uses the fixture's own window and destroys it at the end, so a test has to call this
        // before it starts the window it wants to keep.
        ValueStreamTool& other = start_without_timer();
        insert("production", {160, 60});
        const QString path = QDir(appdata_.path()).filePath("one-box.qelt");
        other.document_dialogs().choose_save_path = [&](const QString&, const QString&) { return path; };
        EXPECT_TRUE(other._save_state_as());
        nlohmann::ordered_json document = read_json_file(path);
        // Replaces the name the save wrote, since recovery takes the document's name from this
        // entry. The file one-box.qelt is only a way to get the bytes.
        document["meta_file_name"] = file_name.toStdString();
        // Closing straight after the save leaves no unsaved change to ask about. The reset then
        // ends this instance, so the test's own window is a later one.
        tool_->close();
        tool_.reset();
        return QByteArray::fromStdString(document.dump());
    }
};

TEST_F(RecoveryTest, ACopyIsWrittenOnlyWhileThereAreUnsavedChangesAndGoesWithTheSave) {
    ValueStreamTool& tool = start_without_timer();
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    EXPECT_TRUE(copies_in(recovery_folder()).isEmpty()) << "a new, unchanged diagram needs no copy";

    insert("production", {160, 60});
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    const QString copy = tool.autosave().copy_path();
    ASSERT_TRUE(QFileInfo::exists(copy));
    const nlohmann::ordered_json document = read_json_file(copy);
    ASSERT_TRUE(document.contains("boxes"));
    EXPECT_EQ(document["boxes"].size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(recovery_lock_path(copy))) << "the copy is held while the instance runs";
    // The mask keeps just the read bits of group and others; zero means that neither is set,
    // whatever the owner may do.
    EXPECT_EQ(QFileInfo(recovery_folder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
        << "the copies are private";

    const QString saved = QDir(appdata_.path()).filePath("plan.qelt");
    tool.document_dialogs().choose_save_path = [&](const QString&, const QString&) { return saved; };
    ASSERT_TRUE(tool._save_state());
    // Waits again after the save, so that a removal handed to the worker has happened before the
    // check.
    tool.autosave().wait_for_worker();
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The copy is gone by now, so the comparison uses the document that was read into memory
    // before the save.
    EXPECT_EQ(read_json_file(saved)["boxes"], document["boxes"]) << "the copy was what the save writes";
}

TEST_F(RecoveryTest, TheCopyCarriesTheDocumentsFileNameAndUndoingToTheSavedStateRemovesIt) {
    ValueStreamTool& tool = start_without_timer();
    insert("production", {160, 60});
    const QString saved = QDir(appdata_.path()).filePath("werk.qelt");
    tool.document_dialogs().choose_save_path = [&](const QString&, const QString&) { return saved; };
    ASSERT_TRUE(tool._save_state());
    insert("production", {560, 60});
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    const QString copy = tool.autosave().copy_path();
    // The entry holds the full path, not just the file name, which is what lets a recovered
    // diagram be saved back to its place.
    EXPECT_EQ(read_json_file(copy)["meta_file_name"], saved.toStdString());

    // One undo takes back the second box and lands on the state with one box that was saved. The
    // copy has to go although nothing is saved again.
    tool._undo();
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "back at the saved state, the file holds it";
}

TEST_F(RecoveryTest, NewOpenAndANormalEndRemoveTheCopyAndItsLock) {
    const QString other = QDir(appdata_.path()).filePath("other.qelt");
    {
        // The block closes the file, and so flushes its bytes, before a window opens it in the
        // "open" case.
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document_with_one_box(other));
    }
    // Each entry is a way to give up the diagram, with a name for the failure message. An ASSERT
    // inside a lambda leaves only that lambda, so the loop still runs its own checks afterwards.
    const std::pair<const char*, std::function<void(ValueStreamTool&)>> ends[] = {
        {"new", [](ValueStreamTool& tool) { tool._new_valuestream(); }},
        {"open", [&](ValueStreamTool& tool) { ASSERT_TRUE(tool.open_document(other)); }},
        {"close", [](ValueStreamTool& tool) { ASSERT_TRUE(tool.close()); }},
    };
    for (const auto& [name, end] : ends) {
        ValueStreamTool& tool = start_without_timer();
        tool.document_dialogs().ask_save_before_new = [] { return CloseAnswer::No; };
        insert("production", {160, 60});
        tool.autosave().autosave_now();
        tool.autosave().wait_for_worker();
        // The path is kept as a value because the checks after tool_.reset() can no longer ask the
        // window for it.
        const QString copy = tool.autosave().copy_path();
        ASSERT_TRUE(QFileInfo::exists(copy)) << name;
        end(tool);
        tool.autosave().wait_for_worker();
        EXPECT_FALSE(QFileInfo::exists(copy)) << name;
        // The copy must be gone while the window still exists; the lock is looked for only once
        // the instance is destroyed.
        tool_.reset();
        EXPECT_FALSE(QFileInfo::exists(recovery_lock_path(copy))) << name;
        EXPECT_TRUE(copies_in(recovery_folder()).isEmpty()) << name;
    }
}

TEST_F(RecoveryTest, NoCopyIsTakenInTheMiddleOfAGesture) {
    ValueStreamTool& tool = start_without_timer();
    insert("production", {160, 60});
    canvas_press({160, 60});
    canvas_move({300, 200});
    // The inserted box is already an unsaved change, yet the held drag keeps the copy from being
    // written. The same calls after the release write one, which shows that the gesture was the
    // only obstacle.
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    EXPECT_TRUE(copies_in(recovery_folder()).isEmpty());
    canvas_release({300, 200});
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    EXPECT_EQ(copies_in(recovery_folder()).size(), 1);
}

TEST_F(RecoveryTest, YesOpensTheCopyAsAnUnsavedDiagramUnderItsOriginalNameAndControlSWritesThere) {
    const QString original = QDir(appdata_.path()).filePath("Linie 3.qelt");
    // The arguments are evaluated first, so the window that makes the document is gone before the
    // orphan is planted. No file exists at original yet; only the entry in the copy names it.
    const QString orphan = plant_orphan("20270101-101500-4242-00001.qelt", document_with_one_box(original),
                                        QDateTime(QDate(2027, 1, 1), QTime(10, 15)));
    ValueStreamTool& tool = start_without_timer();
    QString asked_document;
    QDateTime asked_time;
    tool.document_dialogs().ask_recover_copy = [&](const QString& document, const QDateTime& written) {
        asked_document = document;
        asked_time = written;
        return RecoveryAnswer::open;
    };
    tool.offer_recovery_copies();

    // The question shows the bare file name, although the copy holds the whole path.
    EXPECT_EQ(asked_document, "Linie 3.qelt");
    EXPECT_EQ(asked_time, QDateTime(QDate(2027, 1, 1), QTime(10, 15)));
    EXPECT_EQ(tool.registries().boxes.size(), 1u);
    EXPECT_EQ(tool.document().current_filename, original);
    EXPECT_TRUE(tool.isWindowModified()) << "a recovered diagram was never saved";
    // The instance takes over the orphan's path instead of starting a second copy, so the save
    // below removes the orphan itself.
    EXPECT_EQ(tool.autosave().copy_path(), orphan) << "the recovered copy is this instance's copy now";

    // Any request for a name is a failure here, because the save must take the path from the
    // recovered copy.
    tool.document_dialogs().choose_save_path = [](const QString&, const QString&) -> std::optional<QString> {
        ADD_FAILURE() << "Control+S asks for no name";
        return std::nullopt;
    };
    ASSERT_TRUE(tool._save_state());
    tool.autosave().wait_for_worker();
    EXPECT_EQ(read_json_file(original)["boxes"].size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_FALSE(tool.isWindowModified());
}

TEST_F(RecoveryTest, NoRemovesTheCopyAndClosingTheQuestionKeepsItForTheNextStart) {
    const QByteArray bytes = document_with_one_box(QString());
    // The minute between the two stamps fixes the order of the questions: a.qelt is newer and
    // comes first, b.qelt second.
    const QString kept = plant_orphan("b.qelt", bytes, QDateTime::currentDateTime().addSecs(-60));
    const QString removed = plant_orphan("a.qelt", bytes, QDateTime::currentDateTime());
    ValueStreamTool& tool = start_without_timer();
    QStringList asked;
    tool.document_dialogs().ask_recover_copy = [&](const QString& document, const QDateTime& written) {
        // ISO date text sorts in the same order as the times, so the strings can be compared
        // below.
        asked << written.toString(Qt::ISODate);
        EXPECT_EQ(document, tool._translate("language_default_filename_qelt")) << "a copy of a diagram without a name";
        // The current question is already in the list, so a size of 1 means the first one: a.qelt
        // is removed and b.qelt is kept.
        return asked.size() == 1 ? RecoveryAnswer::remove : RecoveryAnswer::keep;
    };
    tool.offer_recovery_copies();

    ASSERT_EQ(asked.size(), 2);
    EXPECT_GT(asked[0], asked[1]) << "newest first";
    EXPECT_FALSE(QFileInfo::exists(removed));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(tool.registries().boxes.size(), 0u);
    // Searches again as a later start would. The window is still running, so finding b.qelt shows
    // that its lock did not stay held after the answer.
    const std::vector<OrphanedCopy> again = find_orphaned_copies(recovery_folder());
    ASSERT_EQ(again.size(), 1u) << "a kept copy is offered again, its lock let go";
    EXPECT_EQ(again[0].path, kept);
}

TEST_F(RecoveryTest, AnUnreadableCopyIsPutAsideAndReportedNeverDeleted) {
    // The text breaks off inside the boxes array, so it can't be parsed.
    const QString broken = plant_orphan("kaputt.qelt", "{\"version\": 2, \"boxes\": [", QDateTime::currentDateTime());
    ValueStreamTool& tool = start_without_timer();
    QString shown;
    tool.document_dialogs().ask_recover_copy = [](const QString&, const QDateTime&) {
        ADD_FAILURE() << "an unreadable copy is not offered";
        return RecoveryAnswer::open;
    };
    tool.document_dialogs().show_message = [&](QMessageBox::Icon, const QString&, const QString& text) {
        shown = text;
    };
    tool.offer_recovery_copies();

    EXPECT_FALSE(QFileInfo::exists(broken));
    const QString aside = QDir(QDir(recovery_folder()).filePath(RECOVERY_ASIDE_FOLDER_NAME)).filePath("kaputt.qelt");
    EXPECT_TRUE(QFileInfo::exists(aside));
    EXPECT_TRUE(shown.contains(aside)) << shown.toStdString();
    // The folder for copies put aside is not searched, so the same broken copy is not found again
    // at the next start.
    EXPECT_TRUE(find_orphaned_copies(recovery_folder()).empty());
}

TEST_F(RecoveryTest, TheCopyOfARunningInstanceIsNeverOffered) {
    ValueStreamTool& tool = start_without_timer();
    insert("production", {160, 60});
    tool.autosave().autosave_now();
    tool.autosave().wait_for_worker();
    // Without this check an empty search result could simply mean that no copy was written.
    ASSERT_TRUE(QFileInfo::exists(tool.autosave().copy_path()));
    // Another instance starting now sees a lock whose owner runs.
    EXPECT_TRUE(find_orphaned_copies(recovery_folder()).empty());
}

TEST_F(RecoveryTest, TheQuestionOpensOnReturnRemovesOnNoAndKeepsOnEscape) {
    start_without_timer();
    const std::pair<const char*, std::function<void(ClosePromptDialog&)>> cases[] = {
        {"Return", [](ClosePromptDialog& q) { QTest::keyClick(&q, Qt::Key_Return); }},
        {"No", [](ClosePromptDialog& q) { q.findChild<QPushButton*>("close_no")->click(); }},
        {"Escape", [](ClosePromptDialog& q) { QTest::keyClick(&q, Qt::Key_Escape); }},
        {"close", [](ClosePromptDialog& q) { q.close(); }},
    };
    // Matched to cases by index, so both lists must keep the same order and length.
    const RecoveryAnswer expected[] = {RecoveryAnswer::open, RecoveryAnswer::remove, RecoveryAnswer::keep,
                                       RecoveryAnswer::keep};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QString text;
        // The handler is set up first because ask_recover_copy returns only once the question has
        // been answered. The label's text is copied out while the dialog is still there.
        when_dialog_opens<ClosePromptDialog>([&](ClosePromptDialog& question) {
            text = question.findChild<QLabel*>()->text();
            cases[i].second(question);
        });
        const RecoveryAnswer answer =
            tool_->document_dialogs().ask_recover_copy("Linie 3.qelt", QDateTime(QDate(2027, 3, 12), QTime(14, 5)));
        EXPECT_EQ(answer, expected[i]) << cases[i].first;
        EXPECT_EQ(text, "Von „Linie 3.qelt“ gibt es eine automatisch gesicherte Kopie vom 12.03.2027 14:05, die nicht "
                        "gespeichert wurde. Möchten Sie sie öffnen?");
    }
}

TEST(RecoveryTime, IsWrittenTheLanguagesWayWithTheWholeYear) {
    const QDateTime written(QDate(2027, 3, 12), QTime(14, 5));
    // For 12 March, German pads the month to 03 while Spanish writes a plain 3. For English only
    // the four-digit year is fixed.
    EXPECT_EQ(recovery_time_text(written, "de"), "12.03.2027 14:05");
    EXPECT_EQ(recovery_time_text(written, "es"), "12/3/2027 14:05");
    EXPECT_TRUE(recovery_time_text(written, "en").contains("2027")) << recovery_time_text(written, "en").toStdString();
}

TEST_F(RecoveryTest, TheSettingsDialogOffersTheIntervalsAndOkWritesAndAppliesTheChoice) {
    // Written before the start, because the window takes its interval from the user data when it
    // starts.
    write_user_data(R"({"autospeichern_sekunden": 45})");
    ValueStreamTool& tool = start();
    EXPECT_EQ(tool.autosave().interval_seconds(), 45) << "any whole number up to an hour is honoured";
    when_dialog_opens<SettingsDialog>([](SettingsDialog& dialog) {
        QComboBox* combo = dialog.autosave();
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
        // The 45 from the file is not one of the regular steps, so it is added between 30 and 60
        // and can stay selected.
        EXPECT_EQ(entries, (QStringList{"aus", "alle 30 s", "alle 45 s", "alle 60 s", "alle 120 s", "alle 300 s"}));
        EXPECT_EQ(combo->currentText(), "alle 45 s");
        // Looks the entry up by its stored number of seconds, which does not depend on the
        // translated text.
        combo->setCurrentIndex(combo->findData(120));
        dialog.ok_button()->click();
    });
    tool._open_settings_dialog();
    EXPECT_EQ(tool.autosave().interval_seconds(), 120);
    QFile file(QDir(appdata_.path()).filePath("QELT-Zuvudever-Tool/QELT-Benutzerdaten.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(nlohmann::json::parse(file.readAll().toStdString())["autospeichern_sekunden"], 120);
}

}  // namespace
}  // namespace zv::window_test
