#pragma once
// The toolkit's own texts (file dialogs, standard buttons, the print dialog)
// in the language of the interface.

#include <QString>

namespace zv {

// Loads Qt's translations for `language` ("de", "en", "es") and installs them
// in place of the ones installed before; English needs none. Returns false
// when the system has no translation for it (the toolkit then stays English).
bool apply_toolkit_language(const QString& language);

}  // namespace zv
