#pragma once
// Inserting elements from the palette: a press on a palette button arms its
// type; a drag of 20 screen pixels shows a dashed red preview over the canvas
// and a release there inserts; otherwise the next canvas press inserts.

#include "core/item_id.h"

#include <QObject>
#include <QPoint>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

struct InteractionContext;

// The armed type, the tracked palette press and its preview.
struct PaletteInsertState {
    std::string armed_element_type;
    std::string dragged_element_type;
    // From a palette press to the first button-1 release after it.
    bool tracking_press = false;
    bool is_dragging_element = false;
    std::optional<int> element_drag_start_root_x;
    std::optional<int> element_drag_start_root_y;
    std::vector<ItemId> element_preview_ids;
    int element_drag_threshold = 20;
};

// Logical preview size of a palette type.
std::pair<double, double> _get_preview_size_log(std::string_view palette_type);

// Canvas insert point of a press: rounded to 20 canvas units (ties to even)
// and raised to at least 20.
std::pair<double, double> armed_insert_point(double canvas_x, double canvas_y);

void _reset_element_preview(InteractionContext& ctx);
void _draw_element_preview_at_canvas(InteractionContext& ctx, double px, double py, std::string_view palette_type);

// Inserts the armed type at a canvas point; true when an element was made.
bool _create_armed_element_at_canvas(InteractionContext& ctx, double canvas_x, double canvas_y);

// Disarms completely: type, press position, preview and button marking.
void _reset_armed_element_insert(InteractionContext& ctx);

// A press on a palette button carrying `palette_type` (empty: none): arms the
// type and starts tracking the press. True when tracking started.
bool _on_element_drag_start(InteractionContext& ctx, const std::string& palette_type, QPoint screen_pos);
void _on_global_drag_move(InteractionContext& ctx, QPoint screen_pos);
void _on_global_drag_end(InteractionContext& ctx, QPoint screen_pos);

// An interrupted palette press: nothing is inserted and nothing stays armed;
// the tracking lets the release that follows pass untouched.
void cancel_palette_drag(InteractionContext& ctx);

// Application-wide tracking of one palette press: every pointer motion and the
// first button-1 release anywhere in the application come here.
class PaletteDragTracker : public QObject {
    Q_OBJECT
public:
    explicit PaletteDragTracker(InteractionContext& ctx, QObject* parent = nullptr);
    ~PaletteDragTracker() override;

    void _on_element_drag_start(const std::string& palette_type, QPoint screen_pos);
    bool tracking() const { return tracking_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install();
    void remove();

    InteractionContext& ctx_;
    bool tracking_ = false;
    std::optional<QPoint> last_move_;
};

}  // namespace zv
