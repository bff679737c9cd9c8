/*
 * Provides the surroundings the element tests run in: canvas, diagram, world state, settings and
 * texts, tied together in an ElementContext that is passed to the functions under test. The
 * context works on the fixture's own members, so a test can change the zoom or a setting and the
 * next call sees it. Members are initialised in the order they are declared, so the context comes
 * after everything it is built from.
 */
#pragma once
// A real canvas, diagram and display settings with a small stand-in for the
// language table.

#include "canvas/item_canvas.h"
#include "canvas/layering.h"
#include "elements/box_types.h"
#include "elements/element_context.h"
#include "platform/platform.h"
#include "textfields/field_definitions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::testing {

// Translations from a map (the key itself where it has none); field labels
// are the fields' names.
class MapTexts : public ElementTexts {
public:
    QString translate(std::string_view key) const override {
        // Falling back to the key lets tests compare with the key itself and add translations only
        // where the shown text matters.
        const auto it = translations.find(std::string(key));
        return it != translations.end() ? it->second : QString::fromStdString(std::string(key));
    }
    QString translate_field_label(std::string_view, std::string_view, const QString& name) const override {
        return name;
    }
    QString language() const override { return "de"; }

    std::map<std::string, QString> translations;
};

// A second program: its own canvas, diagram and settings (to reopen a
// document in).
struct FreshProgram {
    // Starts from the initial field setup, unlike ElementFixture, which defines a small set of
    // fields of its own.
    FreshProgram() {
        canvas.set_layer_rule(layering_rule());
        diagram.fields = _create_initial_field_setup({});
    }
    canvas::ItemCanvas canvas;
    Diagram diagram;
    WorldState world;
    DisplaySettings settings;
    BoxTypeColors box_type_colors = _build_box_type_colors(settings);
    MapTexts texts;
    SelectedItems selection;
    ElementContext ctx{canvas, diagram, world, settings, box_type_colors, texts, selection, platform::ui_font_family()};
};

// Each test gets a new instance, so ids start at 1 and no element is carried over. Types without a
// set_fields call here, such as "node", have no fields.
class ElementFixture : public ::testing::Test {
protected:
    ElementFixture() {
        canvas.set_layer_rule(layering_rule());
        set_fields("production", {{"prozessname_produktion", "Prozessname Produktion"},
                                  {"ziel_was_wozu", "Ziel (Was/Wozu)"},
                                  {"mitarbeiteranzahl", "Mitarbeiteranzahl"},
                                  {"sonstiges", "Sonstiges"}});
        set_fields("heading", {{"ueberschrift", "Überschrift"}, {"unternehmen_bereich", "Unternehmen & Bereich"}});
        set_fields("note", {{"hinweis_frage", "Hinweis/Frage"}});
        set_fields("problem", {{"problembeschreibung", "Problembeschreibung"}});
    }

    // The effective fields of a box type, first = top field, every rule "immer".
    void set_fields(const std::string& type, const std::vector<std::pair<std::string, std::string>>& fields) {
        FieldDefinitionList list;
        for (const auto& [id, name] : fields) {
            FieldDefinition definition;
            definition.field_id = id;
            definition.field_name = name;
            list.push_back(definition);
            diagram.fields.field_visibility_rules[type].insert_or_assign(id, std::string(VISIBILITY_ALWAYS));
        }
        diagram.fields.box_field_definitions.insert_or_assign(type, std::move(list));
    }

    // Changes the rule alone. Boxes that already exist are not laid out again by this.
    void set_rule(const std::string& type, const std::string& field_id, const std::string& rule) {
        diagram.fields.field_visibility_rules[type].insert_or_assign(field_id, rule);
    }

    // The item must exist, as the pointer is not checked. The result refers to the item's live
    // options and is not a copy.
    const canvas::ItemOptions& options(ItemId id) const { return canvas.item(id)->options; }
    const std::vector<std::string>& tags(ItemId id) const { return canvas.gettags(id); }

    // Polygon vertices averaged: the centre of a port diamond.
    QPointF centre_of(ItemId id) const {
        // Coordinates alternate between x and y, so size / 2 is the number of vertices. The
        // corners (200, 120), (210, 130), (200, 140) and (190, 130) give (200, 130). An empty list
        // would divide zero by zero.
        const std::vector<double> c = canvas.coords(id);
        double x = 0, y = 0;
        for (std::size_t i = 0; i < c.size(); i += 2) {
            x += c[i];
            y += c[i + 1];
        }
        const double n = static_cast<double>(c.size() / 2);
        return {x / n, y / n};
    }

    void set_color_mode(const std::string& mode) {
        settings.ELEMENT_COLOR_MODE = mode;
        // The colour table is computed from the settings and does not follow them by itself, so it
        // has to be rebuilt. Assigning to the same member lets the context see the new colours.
        box_type_colors = _build_box_type_colors(settings);
    }

    canvas::ItemCanvas canvas;
    Diagram diagram;
    WorldState world;
    // The references here are shortcuts into members declared above them and must stay below those
    // members.
    double& zoom = world.zoom_level;
    Registries& registries = diagram.registries;
    DisplaySettings settings;
    BoxTypeColors box_type_colors = _build_box_type_colors(settings);
    MapTexts texts;
    std::map<std::string, QString>& translations = texts.translations;
    SelectedItems selection;
    std::unordered_set<ItemId>& selected = selection.items;
    ElementContext ctx{canvas, diagram, world, settings, box_type_colors, texts, selection, platform::ui_font_family()};
};

}  // namespace zv::testing
