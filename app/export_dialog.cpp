/*
 * Asks for page, orientation and grid of a vector export and hands the choices back as a
 * VectorExportOptions. The constructor fills the widgets from the initial options, and from then
 * on the widgets are the only store of the choices: options() reads them anew at each call. A
 * change of page runs update_orientation(), which uses options() to enable or disable the
 * orientation buttons. choose_vector_export_options() wraps this in one modal run.
 */
#include "app/export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {
namespace {

// Paper names are the same in every language.
constexpr std::pair<ExportPage, const char*> kPapers[] = {
    {ExportPage::a4, "A4"}, {ExportPage::a3, "A3"},         {ExportPage::a2, "A2"},          {ExportPage::a1, "A1"},
    {ExportPage::a0, "A0"}, {ExportPage::letter, "Letter"}, {ExportPage::tabloid, "Tabloid"},
};

}  // namespace

ExportDialog::ExportDialog(const Translate& translate, const VectorExportOptions& initial, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(translate("language_exportdialog_title"));
    page_ = new QComboBox(this);
    // Each entry carries its ExportPage as an int in the item data, which options() casts back, so
    // the order of the rows need not follow the enum.
    page_->addItem(translate("language_exportdialog_page_diagram"), int(ExportPage::diagram));
    for (const auto& [page, name] : kPapers) page_->addItem(QString::fromLatin1(name), int(page));
    // findData() answers -1 for a page without an entry, and max() turns that into row 0, the
    // diagram's own page. For A3 it answers 2: the diagram is row 0 and A4 row 1.
    page_->setCurrentIndex(std::max(0, page_->findData(int(initial.page))));

    portrait_ = new QRadioButton(translate("language_exportdialog_portrait"), this);
    landscape_ = new QRadioButton(translate("language_exportdialog_landscape"), this);
    auto* orientation_group = new QButtonGroup(this);
    orientation_group->addButton(portrait_);
    orientation_group->addButton(landscape_);
    (initial.landscape ? landscape_ : portrait_)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait_);
    orientation->addWidget(landscape_);

    grid_ = new QCheckBox(translate("language_exportdialog_checkbox_grid"), this);
    grid_->setChecked(initial.grid);

    auto* form = new QFormLayout;
    form->addRow(translate("language_exportdialog_label_page"), page_);
    form->addRow(translate("language_exportdialog_label_orientation"), orientation);
    form->addRow(QString(), grid_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(translate("language_button_ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(translate("language_button_cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);  // Return is OK
    ok->setAutoDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected last, because filling the combo box already changes its index and
    // update_orientation() needs the radio buttons and the grid box to exist. The direct call then
    // sets the state for the initial page.
    connect(page_, &QComboBox::currentIndexChanged, this, &ExportDialog::update_orientation);
    update_orientation();
}

// The diagram's own page has no orientation to choose.
void ExportDialog::update_orientation() {
    const bool paper = options().page != ExportPage::diagram;
    portrait_->setEnabled(paper);
    landscape_->setEnabled(paper);
}

VectorExportOptions ExportDialog::options() const {
    VectorExportOptions o;
    o.page = static_cast<ExportPage>(page_->currentData().toInt());
    // Disabling the buttons does not uncheck them, so this can be true for the diagram page too;
    // it counts only with a paper size. Going back to a paper size brings the earlier orientation
    // back.
    o.landscape = landscape_->isChecked();
    o.grid = grid_->isChecked();
    return o;
}

std::optional<VectorExportOptions> choose_vector_export_options(QWidget* parent, const ExportDialog::Translate& translate,
                                                                const VectorExportOptions& initial) {
    // The dialog lives on the stack, so its options are copied out before it and its widgets are
    // destroyed on return.
    ExportDialog dialog(translate, initial, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.options();
}

}  // namespace zv
