#pragma once
// Replacing a file so that it is never left half-written: the new content goes
// to a temporary file in the same folder, is flushed to the disk, and then
// takes the target's place in one rename. A crash, a kill or a full disk
// leaves either the old file or the new one, never a torn one.

#include <QString>

#include <string>
#include <string_view>

namespace zv {

// The temporary file used while `target` is replaced: "<target>.tmp".
QString temporary_path_for(const QString& target);

// Writes `bytes` as the whole new content of `target`. On failure the target
// is as it was, no temporary file is left behind, `error` says why and the
// result is false.
bool replace_file_contents(const QString& target, std::string_view bytes, std::string& error);

}  // namespace zv
