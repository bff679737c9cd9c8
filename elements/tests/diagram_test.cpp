/*
 * Tests that start_new_diagram empties the registries, restarts the id counters and takes over the
 * given fields and file name, while the user's address stays.
 */
#include "elements/diagram.h"

#include "elements/boxes.h"
#include "elements/tests/element_fixture.h"

namespace zv::testing {
namespace {

using DiagramTest = ElementFixture;

TEST_F(DiagramTest, ANewDiagramForgetsElementsCountersAndFileButNotTheUser) {
    _create_box(ctx, "production", 100, 100);
    _create_box(ctx, "production", 400, 100);
    diagram.document.current_filename = "Linie 3.qelt";
    diagram.document.user_email = "planer@example.com";

    FieldSetup fields;
    FieldDefinition note;
    note.field_id = "hinweis";
    note.field_name = "Hinweis";
    fields.box_field_definitions.insert_or_assign("note", FieldDefinitionList{note});
    start_new_diagram(diagram, fields, "Neuer Wertstrom.qelt");

    EXPECT_TRUE(registries.boxes.empty());
    EXPECT_TRUE(registries.port_links.empty());
    // After two boxes the next id would have been 3, so 1 shows that the counter was reset.
    EXPECT_EQ(registries.take_next_id(ElementKind::box), 1);
    EXPECT_EQ(diagram.document.current_filename, "Neuer Wertstrom.qelt");
    EXPECT_EQ(diagram.document.user_email, "planer@example.com");
    // The setup passed in sets no rule for the new field, so "immer" must have been filled in by
    // the start. The assertion protects the dereference below.
    ASSERT_TRUE(diagram.fields.field_visibility_rules.find("note"));
    EXPECT_EQ(*diagram.fields.field_visibility_rules.find("note")->find("hinweis"), "immer");
}

}  // namespace
}  // namespace zv::testing
