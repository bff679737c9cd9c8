/*
 * Turns an existing diagram into an empty one in place.
 */
#include "elements/diagram.h"

#include "textfields/field_definitions.h"

namespace zv {

void start_new_diagram(Diagram& diagram, FieldSetup fields, const QString& placeholder_filename) {
    diagram.registries.clear();
    diagram.fields = std::move(fields);
    // Derived from the fields just moved in, so this must follow that assignment.
    diagram.fields.field_visibility_rules = _build_default_field_visibility_rules(diagram.fields);
    diagram.document.current_filename = placeholder_filename;
    diagram.document.software_version = SOFTWARE_VERSION;
}

}  // namespace zv
