/*
 * Lists the keys of the texts that the interface looks up in the language table, and builds the
 * keys that depend on a type or field. Keys known as whole words stand in FIXED_KEYS; the others
 * are put together from a prefix and a name taken from the palette, the marker types, the built-in
 * box fields or the small tables below. all_translation_keys joins both kinds into one list and
 * calls the same three public builders for palette buttons, marker letters and field labels, so a
 * changed prefix there changes the list with it.
 */
#include "app/language/translation_keys.h"

#include "core/constants.h"
#include "elements/palette_types.h"
#include "textfields/field_definitions.h"

#include <array>

namespace zv::language {
namespace {

// Keys looked up as they stand. A plain array: deducing a std::array of this
// many entries exceeds clang's limit on fold expressions.
constexpr const char* FIXED_KEYS[] = {
    "language_app_name",
    "language_button_cancel", "language_button_no", "language_button_ok", "language_button_yes",
    "language_connector_checkbox_clear", "language_connector_dialog_label_bedingung",
    "language_connector_dialog_label_fifo", "language_connector_dialog_label_haeufigkeit",
    "language_connector_dialog_label_menge", "language_connector_dialog_label_text_bottom1",
    "language_connector_dialog_label_text_bottom2", "language_connector_dialog_label_text_bottom3",
    "language_connector_dialog_label_text_top", "language_connector_dialog_title_labels",
    "language_connector_dialog_title_symbol", "language_connector_field_bedingung_info",
    "language_connector_field_bedingung_material", "language_connector_field_fifo_material",
    "language_connector_field_haeufigkeit_info", "language_connector_field_haeufigkeit_material",
    "language_connector_field_menge_material",
    "language_contextmenu_box_cleartext", "language_contextmenu_box_copy",
    "language_contextmenu_box_delete", "language_contextmenu_connector_copy",
    "language_contextmenu_connector_delete", "language_contextmenu_connector_detach",
    "language_contextmenu_connector_pushpull", "language_contextmenu_frame_copy",
    "language_contextmenu_frame_delete", "language_contextmenu_marker_copy",
    "language_contextmenu_marker_delete", "language_contextmenu_meander_copy",
    "language_contextmenu_meander_delete", "language_contextmenu_meandersum_copy",
    "language_contextmenu_meandersum_delete", "language_contextmenu_node_copy",
    "language_contextmenu_node_delete", "language_contextmenu_rhomb_copy",
    "language_contextmenu_rhomb_delete", "language_contextmenu_swimlane_copy",
    "language_contextmenu_swimlane_delete",
    "language_default_filename_png", "language_default_filename_qelt",
    "language_default_filename_textfields_export", "language_default_filename_textfields_suffix",
    "language_elementcolumn_section_areas", "language_elementcolumn_section_boxes",
    "language_elementcolumn_section_connectors", "language_elementcolumn_section_dlz",
    "language_elementcolumn_section_markers", "language_elementcolumn_section_rhombs",
    "language_fieldsettings_always", "language_fieldsettings_col_boxtype",
    "language_fieldsettings_col_color", "language_fieldsettings_error_empty_name", "language_fieldsettings_col_field",
    "language_fieldsettings_col_movement", "language_fieldsettings_col_standard",
    "language_fieldsettings_col_user", "language_fieldsettings_col_valuestream",
    "language_fieldsettings_dialog_title_edit", "language_fieldsettings_dialog_title_setup",
    "language_fieldsettings_edit", "language_fieldsettings_hint_text",
    "language_fieldsettings_if_filled", "language_fieldsettings_individual",
    "language_fieldsettings_new_field_default_name", "language_fieldsettings_only_if_filled",
    "language_fieldsettings_overall", "language_fieldsettings_setup",
    "language_fieldsettings_visibility_for_type", "language_fieldsettings_window_title_overview",
    "language_filedialog_filter_all", "language_filedialog_filter_excel",
    "language_filedialog_filter_png", "language_filedialog_filter_qelt",
    "language_filedialog_title_excel_export", "language_filedialog_title_open",
    "language_filedialog_title_save",
    "language_formula_error",
    "language_frame_default_text", "language_frame_dialog_title",
    "language_header_file", "language_header_no_filename", "language_header_search",
    "language_meander_default_text", "language_meander_dialog_title",
    "language_meander_field_label",
    "language_meandersum_default_title", "language_meandersum_dialog_title",
    "language_meandersum_frame_auto", "language_meandersum_frame_display",
    "language_meandersum_frame_manual", "language_meandersum_label_auto_bottom",
    "language_meandersum_label_auto_top", "language_meandersum_label_display_bottom",
    "language_meandersum_label_display_top", "language_meandersum_label_manual_bottom",
    "language_meandersum_label_manual_top", "language_meandersum_label_title",
    "language_meandersum_placeholder_unklar", "language_meandersum_radio_auto",
    "language_meandersum_radio_manual",
    "language_menu_close_new", "language_menu_expand_bottom", "language_menu_expand_left",
    "language_menu_expand_right", "language_menu_expand_top", "language_menu_export_png",
    "language_menu_open_file", "language_menu_open_instructions", "language_menu_open_settings",
    "language_menu_open_symbols", "language_menu_open_terms_of_use", "language_menu_save",
    "language_menu_save_as", "language_menu_textfields_excel", "language_menu_textfields_setup",
    "language_menu_textfields_tables", "language_menu_undo", "language_menu_redo",
    "language_newstream_dialog_text", "language_newstream_dialog_title",
    "language_popup_label_text", "language_popup_text_excel_export_no_data",
    "language_popup_text_excel_export_success", "language_popup_text_ghostscript_error_prefix",
    "language_popup_text_ghostscript_missing", "language_popup_text_no_elements_export",
    "language_popup_text_no_valid_elements", "language_popup_text_pdf_not_found_prefix",
    "language_popup_text_pdf_open_failed", "language_popup_text_png_conversion_failed",
    "language_popup_text_png_not_found", "language_popup_text_png_saved_prefix",
    "language_popup_text_ps_export_empty", "language_popup_text_ps_export_failed_prefix",
    "language_popup_text_document_invalid", "language_popup_text_document_save_failed",
    "language_popup_text_document_unreadable", "language_popup_text_excel_export_failed", "language_popup_text_userdata_save_failed", "language_popup_title_error",
    "language_popup_title_excel_export", "language_popup_title_ghostscript_missing",
    "language_popup_title_success", "language_popup_title_warning",
    "language_rhomb_default_label", "language_rhomb_dialog_title_label",
    "language_rhomb_dialog_title_symbol", "language_rhomb_field_label",
    "language_savedialog_text_before_close", "language_savedialog_text_before_open",
    "language_savedialog_title",
    "language_settings_dialog_title", "language_settings_label_diagram_connector_circle",
    "language_settings_label_diagram_element_color", "language_settings_label_diagram_language",
    "language_settings_label_font_size", "language_settings_label_startup_connector_circle",
    "language_settings_label_startup_element_color", "language_settings_label_startup_language", "language_settings_label_user_email",
    "language_settings_radio_color_standard", "language_settings_radio_color_white",
    "language_sheetname_marker",
    "language_swimlane_default_text", "language_swimlane_dialog_title",
    "language_symbol_unclear",
    "language_table_col_box_id", "language_table_col_connected_box_id",
    "language_table_col_connected_hint_id", "language_table_col_connected_problem_id",
    "language_table_col_connected_process_boxes", "language_table_col_connector_id",
    "language_table_col_docked_connectors", "language_table_col_docked_end",
    "language_table_col_docked_markers", "language_table_col_docked_start",
    "language_table_col_fixed_markers", "language_table_col_fixed_to",
    "language_table_col_marker_id", "language_table_col_marker_type",
    "language_table_col_rhomb_id", "language_table_col_swimlane", "language_table_col_symbol",
    "language_table_col_type", "language_table_hint_doubleclick",
    "language_table_section_box_type", "language_table_section_elements",
    "language_popup_text_png_timeout",
    "language_popup_text_png_write_failed",
    "language_popup_text_print_failed",
    "language_menu_export_pdf",
    "language_menu_export_svg",
    "language_menu_print",
    "language_default_filename_pdf",
    "language_default_filename_svg",
    "language_filedialog_filter_pdf",
    "language_filedialog_filter_svg",
    "language_popup_text_pdf_saved_prefix",
    "language_popup_text_svg_saved_prefix",
    "language_popup_text_vector_export_failed",
    "language_exportdialog_title",
    "language_exportdialog_label_page",
    "language_exportdialog_page_diagram",
    "language_exportdialog_label_orientation",
    "language_exportdialog_portrait",
    "language_exportdialog_landscape",
    "language_exportdialog_checkbox_grid",
    "language_printdialog_title",
    "language_printdialog_one_page",
    "language_printdialog_poster",
    "language_printdialog_label_columns",
    "language_printdialog_label_rows",
    "language_popup_text_excel_cut_texts",
    "language_popup_text_excel_cut_cell",
    "language_popup_text_text_too_long",
    "language_popup_text_document_text_too_long",
    "language_popup_title_recovery",
    "language_popup_text_recovery",
    "language_popup_text_recovery_unreadable",
    "language_settings_label_autosave",
    "language_settings_autosave_off",
    "language_settings_autosave_seconds",
    "language_menu_open_recent",
    "language_menu_open_example",
    "language_popup_text_recent_missing",
    "language_popup_text_example_missing",
    "language_popup_text_document_reason_no_object",
    "language_popup_text_document_reason_missing",
    "language_popup_text_document_reason_not_a_number",
    "language_popup_text_document_reason_not_whole",
    "language_popup_text_document_reason_number_out_of_range",
    "language_popup_text_document_reason_duplicate_number",
    "language_fieldsettings_error_duplicate_name",
    "language_popup_text_document_reason_no_free_number",
    "language_popup_text_document_reason_out_of_range",
    "language_popup_text_document_reason_not_a_text",
    "language_popup_text_document_reason_not_a_truth_value",
    "language_popup_text_document_reason_not_an_object",
    "language_popup_text_document_reason_not_a_list",
    "language_popup_text_document_reason_entry_not_whole",
    "language_popup_text_document_reason_bad_dash",
    "language_popup_text_document_reason_internal",
    "language_popup_text_document_reason_too_deep",
    "language_popup_text_document_reason_empty",
    "language_popup_text_document_reason_not_json",
    "language_popup_text_document_reason_number_too_large",
    "language_popup_text_pdf_open_reason_missing",
    "language_popup_text_pdf_open_reason_unreadable",
    "language_popup_text_pdf_open_reason_no_opener",
    "language_popup_text_pdf_open_reason_not_started",
    "language_popup_text_ghostscript_missing_package",
    "language_popup_text_png_export_running",
    "language_popup_text_document_reason_unopenable",
};

// Element kinds that tables name in element descriptions.
constexpr std::array<std::string_view, 4> DESCRIBED_ELEMENT_KINDS = {
    "box", "rhomb", "connector", "marker"};

// Table keys whose sheet names are translated under their own key.
constexpr std::array<std::string_view, 4> SHEET_TABLE_KEYS = {
    "rhomb_material", "rhomb_information", "material_connector", "info_connector"};

// One run of numbered symbol keys. The name follows the prefix "language_symbol_" directly, so
// "material" and "rhomb_material" yield different keys although one name ends with the other.
struct SymbolFamily {
    std::string_view name;
    // How many symbols the family has. The numbers start at 0, so the highest one is count - 1;
    // raising the count by one adds one key at the end of the run and leaves the existing keys as
    // they are.
    int count;
};

// Families of symbol names as the tables form them: push and pull share one name.
constexpr std::array<SymbolFamily, 4> SYMBOL_NAME_FAMILIES = {{
    {"material", 18}, {"info", 17}, {"rhomb_material", 8}, {"rhomb_information", 4}}};


// Passes the length along because a string_view need not end in a zero byte; without it the
// conversion would read on to the next zero.
QString from_utf8(std::string_view text) {
    // size() is unsigned while fromUtf8 takes a signed length, hence the cast.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Joins the two parts with an underscore and checks neither: box type "a" and field "b" give
// "language_field_a_b". Since the parts may contain underscores themselves, "a_b" with "c" and "a"
// with "b_c" give the same key and would share one text, so the joined forms have to differ as
// well as the pairs.
QString field_label_key(const QString& box_type, const QString& field_id) {
    return QStringLiteral("language_field_") + box_type + u'_' + field_id;
}

// Four fixed keys begin with the same prefix: those ending in cancel, no, ok and yes. An element
// type with one of these names would share its text with that fixed key, and all_translation_keys
// would list the key once.
QString palette_button_key(const QString& element_type) {
    return QStringLiteral("language_button_") + element_type;
}

// The marker type is appended unchanged, so its spelling, including upper and lower case, is part
// of the key.
QString marker_letter_key(const QString& marker_type) {
    return QStringLiteral("language_marker_letter_") + marker_type;
}

// Builds the list anew on each call, in a set order: fixed keys, palette buttons, marker letters,
// element names, sheet names, symbols, field labels. A new palette type, marker type or built-in
// field gets its key here by itself; a new key known as a whole word has to be entered in
// FIXED_KEYS, and a new prefix needs a step of its own.
QStringList all_translation_keys() {
    QStringList keys;
    for (const char* key : FIXED_KEYS) keys << QString::fromUtf8(key);
    // Goes through the public builder instead of repeating the prefix, so the list can't drift
    // away from the keys that palette_button_key hands out.
    for (const PaletteType& type : palette_types()) keys << palette_button_key(from_utf8(type.type));
    // One key per marker type, again through the builder that other code can call.
    for (auto type : MARKER_TYPES) keys << marker_letter_key(from_utf8(type));
    // Adds four keys, from "language_element_name_box" to "language_element_name_marker". This
    // prefix is written only here, so a change to it has to be matched wherever such a key is
    // looked up.
    for (auto kind : DESCRIBED_ELEMENT_KINDS)
        keys << QStringLiteral("language_element_name_") + from_utf8(kind);
    // Adds four keys such as "language_sheetname_rhomb_material". The marker sheet isn't in this
    // table, because its key "language_sheetname_marker" is already among the fixed ones.
    for (auto table : SHEET_TABLE_KEYS)
        keys << QStringLiteral("language_sheetname_") + from_utf8(table);
    // The four families add 18 + 17 + 8 + 4 = 47 keys. The key "language_symbol_unclear" has no
    // number and comes from FIXED_KEYS.
    for (const auto& family : SYMBOL_NAME_FAMILIES) {
        // Counts from 0, so "info" with its 17 symbols runs from 00 to 16.
        for (int number = 0; number < family.count; ++number) {
            // The number is written in base 10 and filled with zeros to at least two digits: 7 in
            // the family "material" gives "language_symbol_material_07". The first arg call fills
            // %1 and the second %2; this works because no family name contains a percent sign,
            // which the second call could take for a place of its own.
            keys << QStringLiteral("language_symbol_%1_%2")
                        .arg(from_utf8(family.name))
                        .arg(number, 2, 10, QChar(u'0'));
        }
    }
    // Walks each box type and, within it, each of its fields, so the same field id under two box
    // types gives two keys. Only the built-in definitions are read: a field from any other source
    // gets no key here. A box type without fields adds nothing.
    for (const auto& [box_type, fields] : _build_builtin_box_field_definitions())
        for (const FieldDefinition& field : fields)
            keys << field_label_key(from_utf8(box_type), from_utf8(field.field_id));
    // Keeps the first occurrence of each key and the order of the rest. A key that is both fixed
    // and generated therefore stays at its place among the fixed ones, and callers can count the
    // entries or compare them with a table without meeting a key twice.
    keys.removeDuplicates();
    return keys;
}

}  // namespace zv::language
