// The name panel: project (dealer id), product id (VIN with its EU check digit), label and the
// vertical layers of the web spin, handed to the workspace pipeline as they are entered.

#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/vin_check_digit.h"
#include "mainwindow/vin_validator.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"

#include <algorithm>

#include <QtGui/QIntValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>

namespace {

// Builds the row of name fields and passes what is chosen or entered there to copier_, while saved
// projects and labels also go to database_ and into the drop-down lists. setup_layout_name must
// run before the methods that touch the fields, since the combo boxes and the product id field are
// used without a null check. The check digit field is made for cars and the layers field unless
// details_only is set, so shared code tests those two pointers first. do_vin_check stands apart
// from the fields: it takes the VIN and digit as arguments and answers whether to go on.
constexpr ov::pixel_argb icon_colour { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_highlight { 0xFF818885u };

// The fields' widths are made for the English placeholders; a longer language's placeholder
// would be cut off, so a field grows until it shows its placeholder whole.
void widen_for_placeholder(QLineEdit* edit)
{
    // width() is the fixed width set earlier, so this can only grow the field: 152 pixels with a
    // placeholder needing 190 become 190, with one needing 100 they stay 152.
    edit->setFixedWidth(std::max(edit->width(), ov::width_for_placeholder(edit)));
}

ov::combobox* make_name_combo(QSize size, const QString& placeholder)
{
    auto* combo = new ov::combobox(true);
    combo->setFixedSize(size);
    combo->setEditable(true);
    combo->setCurrentIndex(-1);
    combo->setCurrentText(QString());
    // Return in an editable combo box inserts the typed text by this policy, so a name can be in
    // the list before the save slot runs.
    combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    combo->lineEdit()->setPlaceholderText(placeholder);
    // The combo box's own frame, padding and arrow besides its line edit.
    combo->ensurePolished();
    // The option describes an editable combo box of the wanted size, so the style can tell how
    // much of it is left for the text before the widget is ever shown.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    option.rect = QRect(QPoint(0, 0), size);
    const QRect field = combo->QWidget::style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // The difference between size and edit field is what frame and arrow take. With a size of 200
    // and a field of 170 that is 30, so a placeholder needing 190 gives a width of 220, while one
    // needing 120 gives 150 and the 200 stays.
    combo->setFixedWidth(std::max(
        size.width(), ov::width_for_placeholder(combo->lineEdit()) + size.width() - field.width()));
    return combo;
}

ov::button_dark* make_icon_button(const QString& icon)
{
    auto* button = new ov::button_dark();
    button->setFixedSize(23, 22);
    button->set_icon(icon, -1, -1, icon_colour, icon_highlight);
    return button;
}

// A width that shows a whole VIN in the field's font, whatever its characters: seventeen of the
// widest character a VIN may hold, with the line edit's own margins, the cursor and the frame
// that the style (and its style sheet) draws around the text.
int whole_vin_width(QLineEdit* edit, const QString& allowed)
{
    const QFontMetrics metrics = edit->fontMetrics();
    int widest = 0;
    for (const QChar c : allowed)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    // With a widest character of 9 pixels this asks for room for 153 pixels of text.
    return ov::width_for_text(edit, 17 * widest);
}

bool is_car()
{
    return application_config::instance()->product_specialization == QLatin1String("car");
}

} // namespace

// Creates the widgets first and lays them out afterwards. The layout half tests the optional
// pointers and not the configuration, so edit_eu_check_digit_ and edit_vertical_layers_ must be
// null whenever the first half does not create them.
void MainWindow::setup_layout_name()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const name_panel_labels labels = labels_for_specialization(config->product_specialization);
    const bool car = is_car();

    auto* panel = new QWidget();
    // The style sheet below selects by this name, which keeps the border off the child widgets; a
    // sheet without a selector would pass it on to them.
    panel->setObjectName(QStringLiteral("panel_name"));
    panel->setStyleSheet(QStringLiteral("#panel_name {border-style:solid; border-width:3px; "
                                        "border-image:url(:/images/border.png) 3 stretch;}"));
    main_layout_->addWidget(panel, ++layout_row_, 0);

    const QString disk = QStringLiteral(":/images/icon_disk.png");
    const QString trash = QStringLiteral(":/images/icon_trash.png");

    combo_project_ = make_name_combo(QSize(200, 22), labels.project_label);
    // The signal follows a change of the index, not typing, so text that is merely typed does not
    // reach copier_ through this connection.
    connect(combo_project_, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &MainWindow::on_project_index_changed);
    button_save_project_ = make_icon_button(disk);
    connect(button_save_project_, &QAbstractButton::clicked, this, &MainWindow::save_project);
    button_delete_project_ = make_icon_button(trash);
    connect(button_delete_project_, &QAbstractButton::clicked, this, &MainWindow::delete_project);
    // Return goes through the button's click(), which does nothing while the button is disabled,
    // so both ways of saving are blocked together.
    connect(combo_project_->lineEdit(), &QLineEdit::returnPressed, button_save_project_,
        &QAbstractButton::click);

    edit_product_id_ = new ov::lineedit();
    edit_product_id_->setFixedSize(152, 22);
    edit_product_id_->setPlaceholderText(labels.product_id_label);
    // editingFinished comes on Return or on loss of focus, and with a validator set only if the
    // input is acceptable.
    connect(
        edit_product_id_, &QLineEdit::editingFinished, this, &MainWindow::on_product_id_finished);
    if (car) {
        edit_eu_check_digit_ = new ov::lineedit();
        edit_eu_check_digit_->setValidator(new vin_validator(edit_eu_check_digit_));
        edit_eu_check_digit_->setFixedSize(22, 22);
        // One character at most, matching do_vin_check, which compares just the first one.
        edit_eu_check_digit_->setMaxLength(1);
        auto* validator = new vin_validator(edit_product_id_);
        edit_product_id_->setValidator(validator);
        // This replaces the 152 pixels set above, even by a smaller width. It takes the characters
        // from the validator object itself, so there is no second list to keep in step.
        edit_product_id_->setFixedWidth(
            whole_vin_width(edit_product_id_, validator->allowed_characters));
        edit_product_id_->setMaxLength(17);
    }
    // Has to come after the placeholder and the final base width are set, as it measures the one
    // and compares it with the other.
    widen_for_placeholder(edit_product_id_);

    combo_label_ = make_name_combo(QSize(110, 22), tr("Label (optional)"));
    connect(combo_label_, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &MainWindow::on_label_index_changed);
    button_save_label_ = make_icon_button(disk);
    connect(button_save_label_, &QAbstractButton::clicked, this, &MainWindow::save_label);
    button_delete_label_ = make_icon_button(trash);
    connect(button_delete_label_, &QAbstractButton::clicked, this, &MainWindow::delete_label);
    connect(combo_label_->lineEdit(), &QLineEdit::returnPressed, button_save_label_,
        &QAbstractButton::click);

    if (!config->details_only) {
        edit_vertical_layers_ = new ov::lineedit();
        edit_vertical_layers_->setFixedSize(40, 20);
        // setText does not enforce a validator, so a stored number outside 1 to 10 is still shown
        // as it is.
        edit_vertical_layers_->setText(
            QString::number(settings_keys::korvelle_vertical_layers.value(settings_).toInt()));
        edit_vertical_layers_->setValidator(new QIntValidator(1, 10, edit_vertical_layers_));
        connect(edit_vertical_layers_, &QLineEdit::editingFinished, this,
            &MainWindow::on_vertical_layers_finished);
    }

    auto* outer = new QGridLayout(panel);
    outer->setContentsMargins(25, 15, 25, 15);
    outer->setSpacing(6);
    // Row 0 holds the captions and row 1 the fields. Columns 0 to 2 are the project, 3 the dash, 4
    // the product id, 5 the underscore, 6 to 8 the label and 12 the vertical layers.
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    outer->addLayout(grid, 0, 0);

    auto* heading = new QLabel(tr("Naming"));
    heading->setFont(heading_font_);
    grid->addWidget(heading, 0, 0);
    if (edit_vertical_layers_) {
        grid->addWidget(
            new QLabel(tr("Vertical Layers\n(In Korvelle)")), 0, 12, Qt::AlignLeft | Qt::AlignTop);
    }
    grid->addWidget(combo_project_, 1, 0);
    grid->addWidget(button_save_project_, 1, 1);
    grid->addWidget(button_delete_project_, 1, 2);
    auto* dash = new QLabel(QStringLiteral("-"));
    dash->setStyleSheet(QStringLiteral("color: rgb(120,120,120);"));
    grid->addWidget(dash, 1, 3);
    if (edit_eu_check_digit_) {
        // The VIN and its check digit share one cell, so the columns after it keep their numbers
        // with or without the digit.
        auto* vin_box = new QHBoxLayout();
        vin_box->setContentsMargins(0, 0, 0, 0);
        vin_box->setSpacing(4);
        vin_box->addWidget(edit_product_id_);
        vin_box->addWidget(edit_eu_check_digit_);
        grid->addLayout(vin_box, 1, 4);
    } else {
        grid->addWidget(edit_product_id_, 1, 4);
    }
    if (config->branding_id != QLatin1String("tarsken")) {
        auto* underscore = new QLabel(QStringLiteral("_"));
        underscore->setStyleSheet(
            QStringLiteral("margin: 0px 0.5em 0px 0.5em; color: rgb(120,120,120);"));
        grid->addWidget(underscore, 1, 5, Qt::AlignBottom);
        grid->addWidget(combo_label_, 1, 6);
        grid->addWidget(button_save_label_, 1, 7);
        grid->addWidget(button_delete_label_, 1, 8);
    } else {
        // The label row does not exist under this branding; its widgets stay out of sight and
        // go with the panel.
        for (QWidget* widget : std::initializer_list<QWidget*> {
                 combo_label_, button_save_label_, button_delete_label_ }) {
            // addWidget gives the other widgets their parent, but these three never enter a
            // layout. They must exist all the same, because reset_name_panel uses combo_label_
            // without a check.
            widget->setParent(panel);
            widget->hide();
        }
    }
    if (edit_vertical_layers_)
        grid->addWidget(edit_vertical_layers_, 1, 12, Qt::AlignLeft);
    grid->setColumnMinimumWidth(11, 15);
    // The last column takes all spare width, which keeps the fields packed to the left when the
    // window grows.
    grid->setColumnStretch(12, 1);
}

// Dereferences both combo boxes, so the panel has to be built already. Its slots are connected by
// then, so a change of the current index during loading reaches copier_ as well.
void MainWindow::load_from_db()
{
    database_.load_from_db(*combo_project_, *combo_label_);
}

// An index of -1 clears the name first and then goes on: if the field still holds text, that text
// becomes the name after all.
void MainWindow::on_project_index_changed(int index)
{
    if (index == -1)
        copier_.set_project_name(QString());
    const QString text = combo_project_->currentText();
    if (text.isEmpty())
        return;
    copier_.set_project_name(text);
    if (upload_provider_
        && application_config::instance()->branding_id == QLatin1String("tarsken")) {
        // The dealer id is stored before the provider is given the same store, so that it can read
        // the new id and not the previous one.
        settings_keys::tarsken_dealer_id.set_value(settings_, text);
        upload_provider_->set_parameters(settings_);
    }
}

// Database and list are checked separately because either may already know the name, for instance
// the list after Return. Saving the same name twice therefore adds nothing, and an empty name is
// ignored.
void MainWindow::save_project()
{
    const QString text = combo_project_->currentText();
    if (text.isEmpty())
        return;
    if (!database_.event_exists(text))
        database_.add_event(text);
    // The comparison is exact and case-sensitive, so "North" and "north" are two entries.
    if (combo_project_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) == -1)
        combo_project_->addItem(text);
    copier_.set_project_name(text);
}

void MainWindow::delete_project()
{
    const int index = combo_project_->currentIndex();
    // Read before removeItem, which changes the current entry and with it the text of the field.
    const QString text = combo_project_->currentText();
    if (index == -1)
        return;
    combo_project_->removeItem(index);
    database_.remove_event(text);
}

// An empty field is ignored, so copier_ keeps the last id it was given. Clearing the field from
// code does not emit editingFinished and does not get here either.
void MainWindow::on_product_id_finished()
{
    const QString text = edit_product_id_->text();
    if (!text.isEmpty())
        copier_.set_project_id(text);
}

// Follows the same path as on_project_index_changed: -1 clears the label, and text still in the
// field sets it again.
void MainWindow::on_label_index_changed(int index)
{
    if (index == -1)
        copier_.set_label_name(QString());
    const QString text = combo_label_->currentText();
    if (!text.isEmpty())
        copier_.set_label_name(text);
}

// Mirrors save_project for shot labels, with the same separate checks of database and list.
void MainWindow::save_label()
{
    const QString text = combo_label_->currentText();
    if (text.isEmpty())
        return;
    if (!database_.shot_label_exists(text))
        database_.add_shot_label(text);
    if (combo_label_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) == -1)
        combo_label_->addItem(text);
    copier_.set_label_name(text);
}

void MainWindow::delete_label()
{
    const int index = combo_label_->currentIndex();
    // As in delete_project, the text has to be taken before the entry is removed.
    const QString text = combo_label_->currentText();
    if (index == -1)
        return;
    combo_label_->removeItem(index);
    database_.remove_shot_label(text);
}

void MainWindow::on_vertical_layers_finished()
{
    bool parsed = false;
    const int value = edit_vertical_layers_->text().toInt(&parsed, 10);
    // Text that is no number, the empty text included, leaves the stored value alone. A 0 is
    // stored as 1; the upper limit of 10 rests on the field's validator alone.
    if (parsed)
        settings_keys::korvelle_vertical_layers.set_value(settings_, std::max(value, 1));
}

// Returns true if work may go on with this VIN. With the setting off, branding "tarsken" still
// demands 17 characters and other brandings check nothing; with it on, the length is checked first
// and then one check digit.
bool MainWindow::do_vin_check(const QString& vin, const QString& eu_check_digit)
{
    const bool tarsken = application_config::instance()->branding_id == QLatin1String("tarsken");
    if (!settings_keys::vin_check.value(settings_).toBool() && !tarsken)
        return true;
    // Besides informing the user, this guarantees that the ninth character read further down
    // exists.
    if (vin.size() != 17) {
        ov::message_box::critical(this, tr("VIN incomplete"),
            tr("The entered VIN is incomplete.\n\nA VIN consists of exactly 17 characters and an "
               "optional separate EU style check digit."),
            QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    if (!settings_keys::vin_check.value(settings_).toBool())
        return true;
    if (!eu_check_digit.isEmpty()) {
        // A digit entered by the user is decisive: a mismatch refuses the VIN without offering to
        // continue, and a match skips the position 9 test.
        if (vin_check_digit(vin, vin_weights_eu()) == eu_check_digit.at(0))
            return true;
        ov::message_box::critical(this, tr("Wrong VIN or check digit"),
            tr("The entered VIN and check digit don't match."), QMessageBox::Ok,
            QMessageBox::NoButton);
        return false;
    }
    // Index 8 is the ninth character. Not every VIN carries a check digit there, so a mismatch
    // only raises a question, and any answer but Yes returns false.
    if (vin_check_digit(vin, vin_weights_position_9()) == vin.at(8))
        return true;
    return ov::message_box::question(this, tr("Possibly wrong VIN check digit"),
               tr("You've not entered an EU style check digit and the calculated US style check "
                  "digit does not match the entered VIN.\nThe entered VIN might be wrong!\n\n"
                  "Continue anyway?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

// Leaves the project in place and clears only what belongs to a single item. Moving from a chosen
// label to -1 also runs on_label_index_changed, which clears the label in copier_.
void MainWindow::reset_name_panel()
{
    edit_product_id_->clear();
    combo_label_->setCurrentIndex(-1);
    combo_label_->setCurrentText(QString());
    if (edit_eu_check_digit_)
        edit_eu_check_digit_->clear();
}

void MainWindow::reset_progress_panel()
{
    progress_360_->reset();
    label_progress_360_->setText(QString());
    label_detail_count_->setText(QStringLiteral("0"));
    // The cancel button may be absent; the progress bar and the two labels must exist.
    if (button_cancel_)
        button_cancel_->setEnabled(false);
}

// The two optional fields may be null and are skipped. Label widgets hidden under "tarsken" are
// enabled too but stay hidden.
void MainWindow::enable_name_panel()
{
    for (QWidget* widget : std::initializer_list<QWidget*> { combo_project_, button_save_project_,
             button_delete_project_, edit_product_id_, combo_label_, button_save_label_,
             button_delete_label_, edit_vertical_layers_, edit_eu_check_digit_ }) {
        if (widget)
            widget->setEnabled(true);
    }
}
