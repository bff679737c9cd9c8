#pragma once
// The export from the command line: the window is made without being shown,
// opens the document as the open command does and runs the export command of
// the output's format with its dialogs answered. What the commands would show
// in message boxes goes to standard error when it tells of a failure.

#include "app/command_line.h"

namespace zv {

// 0 when the output was written; EXIT_FAILED when the document was refused
// or unreadable or the export failed; EXIT_USAGE when the document does not
// exist. Needs a QApplication.
int run_batch_export(const BatchExport& job);

}  // namespace zv
