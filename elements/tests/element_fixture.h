#pragma once
// A real canvas, registries and display settings with small stand-ins for the
// services of the language and text-field subsystems.

#include "canvas/item_canvas.h"
#include "canvas/layering.h"
#include "elements/box_types.h"
#include "elements/element_context.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zv::testing {

class ElementFixture : public ::testing::Test {
protected:
    ElementFixture() {
        canvas.set_layer_rule(layering_rule());
        fields["production"] = {{"prozessname_produktion", "Prozessname Produktion"},
                                {"ziel_was_wozu", "Ziel (Was/Wozu)"},
                                {"mitarbeiteranzahl", "Mitarbeiteranzahl"},
                                {"sonstiges", "Sonstiges"}};
        fields["heading"] = {{"ueberschrift", "Überschrift"}, {"unternehmen_bereich", "Unternehmen & Bereich"}};
        fields["note"] = {{"hinweis_frage", "Hinweis/Frage"}};
        fields["problem"] = {{"problembeschreibung", "Problembeschreibung"}};

        services.translate = [this](std::string_view key) {
            const auto it = translations.find(std::string(key));
            return it != translations.end() ? it->second : QString::fromStdString(std::string(key));
        };
        services.translate_field_label = [](std::string_view, std::string_view, const QString& name) { return name; };
        services.box_field_definitions = [this](std::string_view type) {
            const auto it = fields.find(std::string(type));
            return it != fields.end() ? it->second : std::vector<FieldDefinitionView>{};
        };
        services.visibility_rule = [this](std::string_view type, std::string_view field_id) {
            const auto it = rules.find({std::string(type), std::string(field_id)});
            return it != rules.end() ? it->second : std::string("immer");
        };
        // Just enough of a formula evaluator for the one formula the tests use.
        services.formula_display_text = [](const QString& value) {
            return value == "=2*3" ? QString("6") : value;
        };
        services.is_selected = [this](ItemId item) { return selected.count(item) != 0; };
        services.after_four_port_geometry = [this](const std::string& tag) { relaid.push_back(tag); };
    }

    const canvas::ItemOptions& options(ItemId id) const { return canvas.item(id)->options; }
    const std::vector<std::string>& tags(ItemId id) const { return canvas.gettags(id); }

    // Polygon vertices averaged: the centre of a port diamond.
    QPointF centre_of(ItemId id) const {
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
        box_type_colors = _build_box_type_colors(settings);
    }

    canvas::ItemCanvas canvas;
    double zoom = 1.0;
    Registries registries;
    DisplaySettings settings;
    BoxTypeColors box_type_colors = _build_box_type_colors(settings);
    ElementServices services;
    std::map<std::string, std::vector<FieldDefinitionView>> fields;
    std::map<std::pair<std::string, std::string>, std::string> rules;
    std::map<std::string, QString> translations;
    std::set<ItemId> selected;
    std::vector<std::string> relaid;
    ElementContext ctx{canvas, zoom, registries, settings, box_type_colors, services, platform::ui_font_family()};
};

}  // namespace zv::testing
