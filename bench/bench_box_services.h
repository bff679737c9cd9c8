#pragma once
// What the box benchmarks give the element code: the built-in field table and
// texts that do no translation work.

#include "canvas/layering.h"
#include "elements/box_types.h"
#include "elements/element_context.h"
#include "platform/platform.h"
#include "textfields/field_definitions.h"

namespace zv::bench {

// Keys stand for themselves and field labels are the fields' names.
class PlainTexts : public ElementTexts {
public:
    QString translate(std::string_view key) const override { return QString::fromUtf8(key.data(), qsizetype(key.size())); }
    QString translate_field_label(std::string_view, std::string_view, const QString& name) const override {
        return name;
    }
    QString language() const override { return "de"; }
};

// A diagram with the built-in field setup and everything an ElementContext
// refers to.
struct BenchDiagram {
    Diagram diagram;
    canvas::ItemCanvas canvas;
    DisplaySettings settings;
    BoxTypeColors colors = _build_box_type_colors(settings);
    PlainTexts texts;
    SelectedItems selection;
    ElementContext ctx{canvas, diagram, settings, colors, texts, selection, platform::ui_font_family()};

    BenchDiagram() {
        start_new_diagram(diagram, _create_initial_field_setup({}), "Unbenannt.qelt");
        canvas.set_layer_rule(layering_rule());
    }

    const FieldDefinitionList& production_fields() const {
        static const FieldDefinitionList fields = _get_box_field_definitions(diagram.fields, "production");
        return fields;
    }
};

}  // namespace zv::bench
