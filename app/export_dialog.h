#pragma once
// The choices of a PDF or SVG export: the page (the diagram's own size or a
// paper size), its orientation (only for a paper size) and whether the grid
// is drawn.

#include "export/vector_export.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace zv {

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(std::string_view key)>;

    ExportDialog(const Translate& translate, const VectorExportOptions& initial, QWidget* parent = nullptr);

    VectorExportOptions options() const;

    QComboBox* page_box() const { return page_; }
    QRadioButton* portrait_button() const { return portrait_; }
    QRadioButton* landscape_button() const { return landscape_; }
    QCheckBox* grid_box() const { return grid_; }

private:
    void update_orientation();

    QComboBox* page_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QCheckBox* grid_ = nullptr;
};

// Shows the dialog modally; none when it is cancelled.
std::optional<VectorExportOptions> choose_vector_export_options(QWidget* parent, const ExportDialog::Translate& translate,
                                                                const VectorExportOptions& initial = {});

}  // namespace zv
