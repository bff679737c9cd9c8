#pragma once
// What the print command asks the user, as replaceable functions that the
// window it prints from holds: our dialog's choice of one page or a poster,
// then the toolkit's preview and print dialog. A window without them asks
// through the real dialogs; a test gives its own window its answers.

#include <QWidget>

#include <functional>
#include <optional>

class QPrinter;

namespace zv {

struct PrintChoice {
    bool poster = false;
    int columns = 2;
    int rows = 2;
    bool operator==(const PrintChoice&) const = default;
};

// Prints the pages on the printer it is given; false when it could not.
using PagePrinter = std::function<bool(QPrinter& printer)>;

// Empty functions mean the real dialogs. `choose_layout` is our dialog (none
// cancels). `run_printer_dialogs` gets the printer and the function that
// prints the pages on it; it lets the user choose printer, paper and
// orientation, prints when the user confirms and answers whether the pages
// were printed.
struct PrintHooks {
    std::function<std::optional<PrintChoice>()> choose_layout;
    std::function<bool(QPrinter& printer, const PagePrinter& print)> run_printer_dialogs;
};

// The hooks `window` holds (a child object of it, gone with it); empty ones
// until set.
void set_print_hooks(QWidget& window, PrintHooks hooks);
PrintHooks print_hooks(const QWidget& window);

}  // namespace zv
