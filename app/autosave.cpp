#include "app/autosave.h"

#include "documents/safe_file_replace.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <iostream>
#include <string>

namespace zv {

namespace {

// A gesture or a dialog holds the diagram for a moment only.
constexpr int BUSY_RETRY_MS = 1000;

}  // namespace

Autosave::Autosave(MomentFunction moment, CaptureFunction capture, QObject* parent)
    : QObject(parent), moment_(std::move(moment)), capture_(std::move(capture)) {
    worker_.setMaxThreadCount(1);
    worker_.setExpiryTimeout(-1);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Autosave::on_tick);
}

Autosave::~Autosave() {
    timer_.stop();
    wait_for_worker();
}

void Autosave::set_interval_seconds(int seconds) {
    interval_seconds_ = std::max(0, seconds);
    if (interval_seconds_ == 0)
        timer_.stop();
    else
        timer_.start(interval_seconds_ * 1000);
}

void Autosave::autosave_now() { on_tick(); }

void Autosave::on_tick() {
    if (interval_seconds_ > 0) timer_.start(interval_seconds_ * 1000);
    const AutosaveMoment now = moment_();
    if (now.state == AutosaveMoment::State::busy || writing_) {
        timer_.start(BUSY_RETRY_MS);
        return;
    }
    if (now.state == AutosaveMoment::State::clean) {
        // Undone back to the saved state: the file holds it already.
        if (copy_kept_) discard();
        return;
    }
    if (written_revision_ == now.revision) return;
    if (!claim_copy()) return;
    // The capture may settle what a save settles (the field setup), which
    // moves the revision on: what is written is the revision after it.
    Capture document = capture_();
    write_in_background(std::move(document), moment_().revision);
}

bool Autosave::claim_copy() {
    if (lock_) return true;
    std::string error;
    std::optional<InstanceCopy> claimed = claim_instance_copy(recovery_folder(), error);
    if (!claimed) {
        if (!failure_reported_) std::cout << "⚠️ Autospeichern nicht möglich: " << error << std::endl;
        failure_reported_ = true;
        emit copy_failed(QString::fromStdString(error));
        return false;
    }
    copy_path_ = claimed->path;
    lock_ = std::move(claimed->lock);
    return true;
}

void Autosave::write_in_background(Capture document, std::uint64_t revision) {
    writing_ = true;
    copy_kept_ = true;
    const QString path = copy_path_;
    const std::uint64_t generation = generation_;
    worker_.start([this, path, revision, generation, document = std::move(document)] {
        std::string error;
        bool ok = false;
        try {
            ok = replace_file_contents(path, document(), error);
        } catch (const std::exception& e) {  // nothing leaves the worker: out of memory, say
            error = e.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, ok, revision, generation, error = QString::fromStdString(error)] {
                on_written(ok, generation == generation_ ? std::optional(revision) : std::nullopt, error);
            },
            Qt::QueuedConnection);
    });
}

void Autosave::on_written(bool ok, std::optional<std::uint64_t> revision, const QString& error) {
    writing_ = false;
    if (!revision) return;  // discarded since: the removal came after it
    if (!ok) {
        if (!failure_reported_) std::cout << "⚠️ Autospeichern fehlgeschlagen: " << error.toStdString() << std::endl;
        failure_reported_ = true;
        emit copy_failed(error);
        return;
    }
    failure_reported_ = false;
    written_revision_ = revision;
    emit copy_written(copy_path_);
}

void Autosave::remove_in_background() {
    const QString path = copy_path_;
    worker_.start([path] { QFile::remove(path); });
}

void Autosave::discard() {
    ++generation_;
    written_revision_.reset();
    if (!copy_kept_ || copy_path_.isEmpty()) return;
    copy_kept_ = false;
    remove_in_background();
}

void Autosave::adopt(OrphanedCopy copy) {
    discard();
    wait_for_worker();
    if (lock_) lock_->unlock();
    copy_path_ = copy.path;
    lock_ = std::move(copy.lock);
    copy_kept_ = true;
    written_revision_.reset();
}

void Autosave::wait_for_worker() {
    worker_.waitForDone();
    // What the worker reported is taken in now, not at the next turn of the
    // event loop.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace zv
