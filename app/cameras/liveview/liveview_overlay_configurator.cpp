/*
 * Lets the user edit a list of live-view guides, with one row widget for each guide. populate()
 * turns a stored list into rows, and save() reads the rows back, in layout order, into a new list;
 * the dialog's result tells whether the edits were accepted or cancelled. In a row, the type box
 * holds the kind and the line direction packed into one number, and the chosen kind decides which
 * page and fields are shown. Rows do not remove themselves: they emit a signal, and the dialog
 * asks the user and takes them out.
 */
#include "cameras/liveview/liveview_overlay_configurator.h"

#include <ov/widgets/button_dark.h>
#include <ov/widgets/combobox.h>
#include <ov/widgets/lineedit.h>
#include <ov/widgets/message_box.h>
#include <ov/widgets/panel.h>
#include <ov/widgets/scroll_area_vertical.h>
#include <ov/widgets/slider.h>

#include <QtGui/QCloseEvent>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace gphoto {

namespace {

constexpr ov::pixel_argb icon_highlight { 0xFFF0F0F0u };
constexpr ov::pixel_argb icon_normal { 0xFF818885u };

using item_type = liveview_display_overlay_item;

ov::button_dark* icon_button(const QString& icon, QWidget* parent)
{
    auto* button = new ov::button_dark(parent);
    button->setFixedSize(23, 22);
    button->set_icon(icon, -1, -1, icon_highlight, icon_normal);
    return button;
}

// Input for a position. Its range is the one operator>> accepts for a stored record, so an edited
// value can be read back.
QDoubleSpinBox* percent_box(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, 100);
    box->setSuffix(QStringLiteral("%"));
    box->setDecimals(2);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
    box->setStyleSheet(QStringLiteral(
        "QDoubleSpinBox { background:rgb(38,38,38); color:rgb(198,213,210); border: 1px solid "
        "rgb(99,99,99); selection-background-color:rgb(198,213,210); selection-color: #000; "
        "}QDoubleSpinBox:disabled { border: 1px solid rgb(75,75,75); background: "
        "rgb(47,47,47); color: rgb(100,100,100); }QToolTip{ border:1px solid rgb(99,99,99); "
        "background-image:none; background-color:rgb(47,47,47); }"));
    return box;
}

} // namespace

liveview_overlay_configuration_item::liveview_overlay_configuration_item(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    type_box = new ov::combobox(true, this);
    pages = new QStackedWidget(this);
    delete_button = icon_button(QStringLiteral(":/images/icon_trash.png"), this);
    grid->addWidget(new QLabel(tr("Type"), this), 0, 0);
    grid->addWidget(type_box, 1, 0);
    grid->addWidget(pages, 0, 1, 2, 1);
    grid->addWidget(delete_button, 1, 2);
    grid->setColumnStretch(2, 1);

    // The order in which the pages are added matters: configure_widgets() selects this one as
    // index 0 and the image page as index 1.
    auto* position_page = new QWidget(pages);
    auto* position_grid = new QGridLayout(position_page);
    position_grid->setContentsMargins(0, 0, 0, 0);
    position_x_label = new QLabel(position_page);
    position_y_label = new QLabel(position_page);
    position_x = percent_box(position_page);
    position_y = percent_box(position_page);
    color_button = new QPushButton(position_page);
    color_button->setFixedSize(23, 22);
    position_grid->addWidget(position_x_label, 0, 0);
    position_grid->addWidget(position_y_label, 0, 1);
    position_grid->addWidget(position_x, 1, 0);
    position_grid->addWidget(position_y, 1, 1);
    position_grid->addWidget(color_button, 1, 2);
    pages->addWidget(position_page);

    auto* image_page = new QWidget(pages);
    auto* image_grid = new QGridLayout(image_page);
    image_grid->setContentsMargins(0, 0, 0, 0);
    open_button = icon_button(QStringLiteral(":/images/icon_open.png"), image_page);
    image_file = new ov::lineedit(image_page);
    // The path changes only through the file dialog or load(), not by typing.
    image_file->setReadOnly(true);
    image_file->setPlaceholderText(tr("No overlay image selected"));
    image_file->setMinimumWidth(ov::width_for_placeholder(image_file));
    opacity_label = new QLabel(image_page);
    opacity_slider = new ::slider(Qt::Horizontal, image_page);
    opacity_slider->setRange(0, 100);
    image_grid->addWidget(new QLabel(tr("Image"), image_page), 0, 0, 1, 2);
    image_grid->addWidget(open_button, 1, 0);
    image_grid->addWidget(image_file, 1, 1);
    image_grid->addWidget(opacity_label, 0, 2);
    image_grid->addWidget(opacity_slider, 1, 2);
    pages->addWidget(image_page);

    // Each entry's data is kind * 256 + direction: 257 for a horizontal line, 258 for a vertical
    // one, 512 for a crosshair and 768 for a picture. load(), save() and on_type_changed() all
    // depend on this packing.
    type_box->addItem(tr("Horizontal Line"), int(item_type::line) * 256 + item_type::horizontal);
    type_box->addItem(tr("Vertical Line"), int(item_type::line) * 256 + item_type::vertical);
    type_box->addItem(tr("Crosshair"), int(item_type::crosshair) * 256);
    type_box->addItem(tr("Image Overlay"), int(item_type::image) * 256);

    // Connected after the entries are added: the first addItem() already makes an entry current,
    // and that must not run the handler during construction.
    connect(type_box, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &liveview_overlay_configuration_item::on_type_changed);
    connect(opacity_slider, &QSlider::valueChanged, this,
        &liveview_overlay_configuration_item::on_slider_value_changed);
    connect(open_button, &QPushButton::clicked, this,
        &liveview_overlay_configuration_item::on_select_file_clicked);
    connect(delete_button, &QPushButton::clicked, this,
        &liveview_overlay_configuration_item::on_delete_clicked);
    connect(color_button, &QPushButton::clicked, this,
        &liveview_overlay_configuration_item::on_background_color_select_clicked);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ov::panel(grid, false, this));
    // The stacked widget's size hint covers its larger page, so the row keeps one height whichever
    // type is chosen.
    setFixedHeight(sizeHint().height());
    update_background_color();
    // Matches the first entry of the type box, which became current before its signal was
    // connected.
    configure_widgets(item_type::line);
}

void liveview_overlay_configuration_item::load(const liveview_display_overlay_item& item)
{
    // Only a line has a direction. Crosshairs and pictures from the factories keep the default
    // direction, and matched with it they would show, and be saved back, as horizontal lines.
    const int direction = item.overlay_type == item_type::line ? int(item.direction) : 0;
    // A vertical line is looked up as 258, a crosshair as 512. Without a match findData() returns
    // -1 and the box keeps its current entry.
    const int index = type_box->findData(int(item.overlay_type) * 256 + direction);
    if (index >= 0)
        type_box->setCurrentIndex(index);
    // x is a position or an opacity depending on the kind, so both pages are filled from it and
    // the chosen kind decides which one shows.
    position_x->setValue(item.x);
    position_y->setValue(item.y);
    opacity_slider->setValue(int(item.x));
    // Written after the slider, whose signal may already have put its whole number here: for 37.5
    // the slider stands at 37 and the label says 37.5. It also fills the label when the slider was
    // at that value before and sent no signal.
    opacity_label->setText(tr("Opacity: %1%").arg(QString::number(item.x, 'g', 6)));
    image_file->setText(item.image_path);
    color = item.color;
    update_background_color();
}

// Builds a new item from the widgets, so it reflects what the row holds now and not what load()
// was given.
liveview_display_overlay_item liveview_overlay_configuration_item::save() const
{
    const int data = type_box->currentData().toInt();
    liveview_display_overlay_item item;
    // Undoes the packing: 258 >> 8 is 1, a line, and 258 % 256 is 2, vertical. Crosshairs and
    // pictures get direction 0, which has no enumerator but which operator>> accepts; load()
    // ignores the direction for them.
    item.overlay_type = static_cast<item_type::type>(data >> 8);
    item.direction = static_cast<item_type::line_direction>(data % 256);
    item.x = item.overlay_type == item_type::image ? float(opacity_slider->value())
                                                   : float(position_x->value());
    // The vertical position and the path are saved even when their fields are hidden; the painting
    // code reads them only for the kinds that use them.
    item.y = float(position_y->value());
    item.image_path = image_file->text();
    item.color = color;
    return item;
}

void liveview_overlay_configuration_item::configure_widgets(
    liveview_display_overlay_item::type kind)
{
    // An empty text hides the label together with its box, so callers choose the fields by the
    // texts they pass.
    const auto show_positions = [this](const QString& x_text, const QString& y_text) {
        position_x_label->setText(x_text);
        position_y_label->setText(y_text);
        position_x_label->setVisible(!x_text.isEmpty());
        position_x->setVisible(!x_text.isEmpty());
        position_y_label->setVisible(!y_text.isEmpty());
        position_y->setVisible(!y_text.isEmpty());
    };
    if (kind == item_type::image) {
        pages->setCurrentIndex(1);
        show_positions(QString(), QString());
        return;
    }
    // Lines and crosshairs share this page; a line needs one position, which is why its second
    // text is empty.
    pages->setCurrentIndex(0);
    if (kind == item_type::line)
        show_positions(tr("Position %"), QString());
    else if (kind == item_type::crosshair)
        show_positions(tr("Position X%"), tr("Position Y%"));
    else
        show_positions(QString(), QString());
}

void liveview_overlay_configuration_item::update_background_color()
{
    // The swatch shows red, green and blue only; an alpha value stays in `color` and is still
    // saved.
    color_button->setStyleSheet(
        QStringLiteral("border: 1px solid black; background-color: rgb(%1, %2, %3);")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue()));
}

void liveview_overlay_configuration_item::on_type_changed(int index)
{
    // Dividing drops the direction, so 257 and 258 both give 1, a line. An index of -1 has no data
    // and gives 0, the kind none, which hides both positions.
    configure_widgets(static_cast<item_type::type>(type_box->itemData(index).toInt() / 256));
}

void liveview_overlay_configuration_item::on_slider_value_changed(int value)
{
    opacity_label->setText(tr("Opacity: %1%").arg(value));
}

void liveview_overlay_configuration_item::on_select_file_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select overlay image"), image_file->text(), tr("PNG (*.png)"));
    // A cancelled dialog returns an empty path, and the row then keeps its picture.
    if (!path.isEmpty())
        image_file->setText(path);
}

void liveview_overlay_configuration_item::on_delete_clicked()
{
    // The row passes itself along so that the dialog knows which one to remove once the user has
    // confirmed.
    emit deleted(this);
}

void liveview_overlay_configuration_item::on_background_color_select_clicked()
{
    // Works on its own selection, so cancelling leaves the row's colour and swatch as they were.
    QColorDialog dialog(color, nullptr);
    dialog.setWindowTitle(tr("Select overlay color"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid()) {
        color = dialog.selectedColor();
        update_background_color();
    }
}

liveview_overlay_configurator::liveview_overlay_configurator(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setWindowTitle(tr("Configure live-view overlays"));
    setFixedWidth(450);
    setMinimumHeight(200);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 0, 10);
    bar->setSpacing(10);
    add_button = icon_button(QStringLiteral(":/images/icon_plus.png"), this);
    delete_all_button = icon_button(QStringLiteral(":/images/icon_undo.png"), this);
    // Stays disabled until a row exists; the add button and populate() enable it.
    delete_all_button->setEnabled(false);
    bar->addWidget(add_button);
    bar->addWidget(delete_all_button);
    bar->addStretch();
    outer->addLayout(bar);

    auto* scroll = new ov::scroll_area_vertical(this);
    scroll->scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // This stretch pushes the rows to the top and has to remain the last item, because
    // insert_row() places new rows just before it.
    rows->addStretch();
    scroll->content_layout->addLayout(rows);
    outer->addWidget(scroll, 1);

    // Without a way back, a slip in the editor (a row deleted, a position typed wrong) would
    // overwrite the role's stored overlays; "Cancel" leaves them as they were.
    auto* answer_bar = new QHBoxLayout;
    answer_bar->setContentsMargins(10, 10, 10, 10);
    answer_bar->setSpacing(10);
    answer_bar->addStretch();
    cancel_button = new ov::button_dark(tr("Cancel"), this);
    ok_button = new ov::button_dark(tr("Ok"), this);
    for (ov::button_dark* button : { cancel_button, ok_button }) {
        button->setFixedHeight(22);
        button->setMinimumWidth(80);
        answer_bar->addWidget(button);
    }
    outer->addLayout(answer_bar);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    connect(add_button, &QPushButton::clicked, this, [this] {
        delete_all_button->setEnabled(true);
        insert_row();
    });
    connect(delete_all_button, &QPushButton::clicked, this,
        &liveview_overlay_configurator::delete_all_rows);
}

void liveview_overlay_configurator::closeEvent(QCloseEvent* event)
{
    // The window's close button keeps the edits, as it always did; only "Cancel" discards.
    if (isVisible())
        accept();
    // QDialog's own handler, which rejects a visible dialog, is not called. The visibility check
    // keeps a close event on an already hidden dialog from changing its result.
    event->accept();
}

liveview_overlay_configuration_item* liveview_overlay_configurator::insert_row()
{
    auto* row = new liveview_overlay_configuration_item;
    connect(row, &liveview_overlay_configuration_item::deleted, this,
        &liveview_overlay_configurator::delete_row);
    // With two rows and the stretch, count() is 3 and the new row goes to index 2, after the other
    // rows. Inserting it also gives the row its parent.
    rows->insertWidget(rows->count() - 1, row);
    return row;
}

// Adds rows below those already present and clears nothing, so calling it twice with the same list
// shows each guide twice.
void liveview_overlay_configurator::populate(const QVariant& stored)
{
    bool added = false;
    for (const QVariant& element : stored.toList()) {
        // List elements of another type are skipped; they get no row and are therefore absent from
        // what save() returns.
        if (!element.canConvert<liveview_display_overlay_item>())
            continue;
        insert_row()->load(element.value<liveview_display_overlay_item>());
        added = true;
    }
    // An empty list, or one with no usable element, leaves the button as it was.
    if (added)
        delete_all_button->setEnabled(true);
}

QVariant liveview_overlay_configurator::save() const
{
    QVariantList list;
    for (int i = 0; i < rows->count(); ++i) {
        auto* row = qobject_cast<liveview_overlay_configuration_item*>(rows->itemAt(i)->widget());
        // The closing stretch has no widget, so the cast gives null and the item is passed over.
        if (row)
            list.append(QVariant::fromValue(row->save()));
    }
    return list;
}

void liveview_overlay_configurator::delete_row(liveview_overlay_configuration_item* row)
{
    if (ov::message_box::question(this, QString(),
            tr("Do you really want to delete this live-view overlay?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Takes the row out of the layout at once, so save() no longer sees it even though the widget
    // still exists.
    rows->removeWidget(row);
    row->hide();
    // The request comes from a click on the row's own button, so the row must outlive that signal;
    // it is deleted when control is back in the event loop.
    row->deleteLater();
}

void liveview_overlay_configurator::delete_all_rows()
{
    if (ov::message_box::question(this, tr("Delete all live-view overlays?"),
            tr("Do you really want to delete all live-view overlays?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Taking index 0 until nothing is left empties the layout, stretch included.
    while (QLayoutItem* entry = rows->takeAt(0)) {
        if (QWidget* widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item but not its widget, so the two are released
        // separately.
        delete entry;
    }
    // Puts back the stretch that the loop removed, so that insert_row() finds it at the end again.
    rows->addStretch();
}

} // namespace gphoto
