#pragma once
// Rewriting a user's file so that it is never left half-written and nothing
// else about it changes. The new content goes to a temporary file created
// exclusively under a fresh name ("<name>.tmp-XXXXXX", never following a
// link) in the folder of the real file. It gets that file's mode, and its
// owner and group where this process may set them (a new file gets the mode
// the umask gives), is flushed to the disk and then takes the file's place in
// one rename, after which the folder is flushed too. A crash, a kill or a
// full disk leaves either the old file or the new one, never a torn one.
//
// - A symlinked target is written through its links: the links stay, and
//   the file at the end of the chain (or the one a dangling link names) gets
//   the new content.
// - A file this process may not write, or one in a folder it may not write,
//   is refused and left as it was.
// - A hard-linked target is split by the rename: its other names keep the
//   old content.
// - A save killed half-way leaves its temporary file behind; the next
//   completed save of the same file removes it.

#include <QString>

#include <string>
#include <string_view>

namespace zv {

// Writes `bytes` as the whole new content of `target`. On failure the target
// is as it was, no temporary file is left behind, `error` names the path and
// the cause ("…: No space left on device") and the result is false.
bool replace_file_contents(const QString& target, std::string_view bytes, std::string& error);

}  // namespace zv
