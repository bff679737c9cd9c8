#pragma once
// Autosave: every few seconds, while the diagram has unsaved changes, the
// window's capture becomes this instance's recovery copy. The capture runs on
// the user-interface thread (it copies the records); making the document of
// the copy, turning it into text and writing it run on one worker thread, in
// the order they were asked for, so that a removal never overtakes the write
// before it.

#include "documents/recovery_copies.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zv {

// What the window says when asked for a copy.
struct AutosaveMoment {
    enum class State {
        busy,     // a gesture or dialog runs: ask again soon
        clean,    // nothing unsaved: no copy is kept
        changed,  // unsaved changes up to `revision`
    };
    State state = State::clean;
    std::uint64_t revision = 0;
};

class Autosave : public QObject {
    Q_OBJECT
public:
    using MomentFunction = std::function<AutosaveMoment()>;
    // The capture: run on the user-interface thread, it answers the work
    // that gives the file text a save would write now, which the worker runs.
    using Capture = std::function<std::string()>;
    using CaptureFunction = std::function<Capture()>;

    Autosave(MomentFunction moment, CaptureFunction capture, QObject* parent = nullptr);
    // Waits for the worker. A copy not discarded stays for the next start.
    ~Autosave() override;

    // 0 turns autosave off; the copy already written stays until discarded.
    void set_interval_seconds(int seconds);
    int interval_seconds() const { return interval_seconds_; }

    // One autosave now, as the timer would run it.
    void autosave_now();
    // The diagram was saved, replaced or closed: the copy goes.
    void discard();
    // A recovered copy becomes this instance's copy: the next autosave
    // replaces it, a discard removes it.
    void adopt(OrphanedCopy copy);

    QString copy_path() const { return copy_path_; }
    bool copy_kept() const { return copy_kept_; }
    // Blocks until the worker has done what was asked of it.
    void wait_for_worker();

signals:
    void copy_written(const QString& path);
    void copy_failed(const QString& error);

private:
    void on_tick();
    bool claim_copy();
    void write_in_background(Capture document, std::uint64_t revision);
    void remove_in_background();
    void on_written(bool ok, std::optional<std::uint64_t> revision, const QString& error);

    MomentFunction moment_;
    CaptureFunction capture_;
    QTimer timer_;
    QThreadPool worker_;
    int interval_seconds_ = 0;
    QString copy_path_;
    std::unique_ptr<QLockFile> lock_;
    std::optional<std::uint64_t> written_revision_;  // what the copy holds
    std::uint64_t generation_ = 0;                   // one per discard
    bool copy_kept_ = false;                         // a copy exists or is being written
    bool writing_ = false;
    bool failure_reported_ = false;
};

}  // namespace zv
