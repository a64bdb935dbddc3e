/*
 * Builds the upload window in its constructor and wires it to the provider, which is at once the
 * table's model, the source of state changes and the target of clicks. A click in the table or on
 * the pause button only calls the provider; the state label and the button's text follow later,
 * when state_changed comes back. The window keeps no copy of the queue, and the error text is
 * handed in through set_error_text.
 */
#include "ov/upload/ui/upload_provider_ui.h"

#include "ov/upload/ui/upload_provider_ui_button_delegate.h"
#include "ov/upload/ui/upload_provider_ui_progress_bar_delegate.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/dark_scrollbar_style.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace ov {

namespace {

// The "#cloud-provider-ui" selector matches the object name set in the constructor; if only one of
// them is renamed, the window loses its background.
const char* const window_style
    = "*{color: rgb(198,213,210);}#cloud-provider-ui{background-color: rgb(47,47,47);}";

const char* const table_style = "QTableView, QHeaderView {"
                                "    background-color: rgb(38, 38, 38);"
                                "    alternate-background-color: rgb(68, 68, 68);"
                                "}"
                                "QTableView {"
                                "    border: 1px solid black;"
                                "}"
                                "QHeaderView {"
                                "    background-color: rgb(47,47,47);"
                                "    border: none;"
                                "}"
                                "QHeaderView::section, QTableCornerButton::section {"
                                "    background-color: rgb(47,47,47);"
                                "    border: 3px solid;"
                                "    border-image: url(:/gui/panel/border.png) 3 stretch;"
                                "}"
                                "QTableView::item {"
                                "    border: none;"
                                "    padding-left: 10px;"
                                "}";

// Set on the header itself, where it adds padding to the section rules the header inherits from
// table_style as a child of the table.
const char* const horizontal_header_style
    = "QHeaderView::section{ padding-left: 10px; padding-right: 10px; }";
const char* const vertical_header_style
    = "QHeaderView::section{ padding-left: 10px; text-align: center; }";

} // namespace

upload_provider_ui::upload_provider_ui(upload_provider* provider, QWidget* parent)
    : QWidget(parent)
    , error_label(new QLabel)
{
    setObjectName(QStringLiteral("cloud-provider-ui"));
    setStyleSheet(QString::fromLatin1(window_style));
    setWindowTitle(provider->get_name());

    // Installed on the window, so the labels, table and button created without a parent become its
    // children through the layouts and are deleted with it.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 20, 10, 20);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);

    auto* state_label = new QLabel(upload_provider::state_to_name(provider->get_state()));
    state_label->setObjectName(QStringLiteral("state_label"));
    grid->addWidget(new QLabel(provider->get_name()), 0, 0);
    grid->addWidget(new QLabel(tr("Status:")), 0, 1);
    grid->addWidget(state_label, 0, 2);

    auto* table = new QTableView;
    // The view does not take ownership of its model, so closing the window leaves the provider
    // alone. The model also has to be set before the header calls below, which address columns
    // that must exist by then.
    table->setModel(provider);
    // The column numbers are shared knowledge: the provider's columns, these delegates, the widths
    // below and the click handler must agree that 1 restarts, 2 removes and 4 shows progress. The
    // table is made the delegates' parent because setting a delegate does not pass ownership.
    table->setItemDelegateForColumn(
        1, new upload_provider_ui_button_delegate(QStringLiteral(":/images/icon_undo.png"), table));
    table->setItemDelegateForColumn(2,
        new upload_provider_ui_button_delegate(QStringLiteral(":/images/icon_trash.png"), table));
    table->setItemDelegateForColumn(4, new upload_provider_ui_progress_bar_delegate(table));
    table->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    table->setAlternatingRowColors(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalScrollBar()->setEnabled(false);
    table->setDropIndicatorShown(false);
    // Cells cannot be edited, selected or focused; clicks still arrive, and the handler below
    // needs nothing more.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setShowGrid(false);
    table->setTabKeyNavigation(false);
    table->setMouseTracking(true);

    QHeaderView* header = table->horizontalHeader();
    header->setStyleSheet(QString::fromLatin1(horizontal_header_style));
    // The padding would otherwise widen the two button columns beyond their icons.
    header->setMinimumSectionSize(16);
    // Column 0 takes what the fixed columns leave; those need 16 + 16 + 80 + 200 = 312 pixels.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column : { 1, 2, 3, 4 })
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->resizeSection(1, 16);
    header->resizeSection(2, 16);
    header->resizeSection(3, 80);
    header->resizeSection(4, 200);
    table->verticalHeader()->setStyleSheet(QString::fromLatin1(vertical_header_style));
    table->setStyleSheet(QString::fromLatin1(table_style));
    set_dark_scrollbar_style(table);
    grid->addWidget(table, 1, 0, 1, 3);

    // The row is passed on as the package's index, so the model must list packages in the
    // provider's own order, with no sorting in between. The cell's value is not looked at: a click
    // on a button drawn as disabled reaches the provider too.
    connect(table, &QTableView::clicked, provider, [provider](const QModelIndex& index) {
        if (!index.isValid())
            return;
        if (index.column() == 1)
            provider->restart_package(static_cast<std::size_t>(index.row()));
        else if (index.column() == 2)
            provider->remove_package(static_cast<std::size_t>(index.row()));
    });

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(6);
    error_label->setStyleSheet(QStringLiteral("color: red;"));
    bottom->addWidget(error_label);
    bottom->addStretch();
    auto* pause_button = new button_dark(tr("Pause"));
    pause_button->setObjectName(QStringLiteral("pause_button"));
    pause_button->setFixedHeight(30);
    pause_button->set_extra_padding(30);
    bottom->addWidget(pause_button, 0, Qt::AlignHCenter | Qt::AlignTop);
    grid->addLayout(bottom, 2, 0, 1, 3);

    // The window is the context, so the connection ends with it and the captured label and button
    // are not used after that. Being disabled greys the button but keeps its text: a paused
    // provider that becomes disabled still shows "Resume".
    connect(provider, &upload_provider::state_changed, this,
        [state_label, pause_button](upload_provider_state new_state) {
            state_label->setText(upload_provider::state_to_name(new_state));
            pause_button->setEnabled(new_state != upload_provider_state::disabled);
            if (new_state == upload_provider_state::paused)
                pause_button->setText(tr("Resume"));
            else if (new_state != upload_provider_state::disabled)
                pause_button->setText(tr("Pause"));
        });
    // Asks the provider for its state at the moment of the click instead of relying on the
    // button's text. Any state other than paused and disabled leads to pause().
    connect(pause_button, &QPushButton::clicked, provider, [provider] {
        switch (provider->get_state()) {
        case upload_provider_state::paused:
            provider->resume();
            break;
        case upload_provider_state::disabled:
            break;
        default:
            provider->pause();
            break;
        }
    });

    // At the minimum width, 550 less 20 for the margins and 312 for the fixed columns leaves 218
    // pixels for column 0, the row header and the frame.
    setMinimumSize(550, 250);
    resize(850, 350);
}

upload_provider_ui::~upload_provider_ui() = default;

// Replaces the whole text, so the caller passes the full list each time and an empty string clears
// it.
void upload_provider_ui::set_error_text(const QString& text)
{
    error_label->setText(text);
}

} // namespace ov
