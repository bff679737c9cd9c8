#pragma once
// The diagram apart from the session: what a document holds and what a new
// diagram resets. The main window owns one; the selection, the drag, the
// palette, the search and the view (the world's extent and the zoom) are
// session state and live elsewhere.

#include "core/constants.h"
#include "elements/registry.h"
#include "textfields/field_setup.h"

#include <QString>

namespace zv {

struct DocumentIdentity {
    QString current_filename;
    QString software_version = SOFTWARE_VERSION;
    QString user_email;
};

struct Diagram {
    Registries registries;  // the nine kinds, their counters and port_links
    FieldSetup fields;      // the diagram's field definitions, order and visibility rules
    DocumentIdentity document;
};

// Makes `diagram` a new, empty one: no elements, counters at 1, `fields` as
// its field setup (every visibility rule "immer"), the placeholder file
// name. The user e-mail address outlasts it.
void start_new_diagram(Diagram& diagram, FieldSetup fields, const QString& placeholder_filename);

}  // namespace zv
