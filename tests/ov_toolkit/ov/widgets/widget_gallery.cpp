// Shows every widget of the toolkit's dark set in one window, for looking at the style.
//   widget_gallery                      opens the window
//   widget_gallery --screenshot out.png  saves a picture of the window and quits
// The picture in docs/ is made under a virtual X server, from the repository root:
//   xvfb-run -a -s "-screen 0 1400x1000x24"
//       build/tests/ov_toolkit/ov/widgets/widget_gallery --screenshot docs/widget_gallery.png

#include "ov/widgets/button.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/button_html.h"
#include "ov/widgets/button_toggle.h"
#include "ov/widgets/button_toggle_switch.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/clickable_label.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/dialog_about.h"
#include "ov/widgets/fader_normal_vertical.h"
#include "ov/widgets/fader_normal_vertical_texts.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/panel.h"
#include "ov/widgets/radio.h"
#include "ov/widgets/scroll_area_vertical.h"
#include "ov/widgets/slider.h"
#include "ov/widgets/widget_overlay.h"
#include "tessaline_resources.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include "ov/application/desktop_appearance.h"

#include <QtGui/QPalette>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cstdio>

namespace {

// A white camera on transparency: the single-colour icon takes its shape from the alpha.
QString draw_camera_icon(const QTemporaryDir& dir)
{
    QImage image(24, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(1, 5, 22, 14), 3, 3);
    painter.drawRect(QRectF(8, 2, 8, 4));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QPointF(12, 12), 5, 5);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawEllipse(QPointF(12, 12), 3, 3);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("camera.png"));
    image.save(path);
    return path;
}

// A turntable arrow in two colours, for the multicolour mode.
QString draw_turn_icon(const QTemporaryDir& dir)
{
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(129, 136, 133), 3));
    painter.drawArc(QRectF(3, 3, 16, 16), 30 * 16, 280 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(114, 160, 200));
    QPainterPath head;
    head.moveTo(15, 1);
    head.lineTo(21, 6);
    head.lineTo(14, 9);
    head.closeSubpath();
    painter.drawPath(head);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("turn.png"));
    image.save(path);
    return path;
}

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:rgb(129,136,133); font-weight:bold;"));
    return label;
}

QWidget* buttons_section(const QTemporaryDir& dir)
{
    const QString camera = draw_camera_icon(dir);
    const QString turn = draw_turn_icon(dir);
    const ov::pixel_argb highlight(240, 240, 240);
    const ov::pixel_argb normal(129, 136, 133);

    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    auto add = [grid](int row, int column, QWidget* widget) {
        widget->setMinimumHeight(30);
        grid->addWidget(widget, row, column);
    };

    add(0, 0, new ov::button_dark(QStringLiteral("Start")));
    auto* padded = new ov::button_dark(QStringLiteral("Padding 10"));
    padded->set_extra_padding(10);
    add(0, 1, padded);
    auto* header = new ov::button_dark(QStringLiteral("Header"));
    header->set_type(QStringLiteral("header"));
    add(0, 2, header);
    auto* blank = new ov::button_dark(QStringLiteral("Blank"));
    blank->set_type(QStringLiteral("blank"));
    add(0, 3, blank);

    auto* checked = new ov::button_dark(QStringLiteral("Checked"));
    checked->setCheckable(true);
    checked->setChecked(true);
    add(1, 0, checked);
    auto* disabled = new ov::button_dark(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    add(1, 1, disabled);
    auto* coloured = new ov::button_dark(QStringLiteral("Custom colour"));
    coloured->set_text_color(ov::pixel_argb(230, 150, 60));
    add(1, 2, coloured);
    auto* left = new ov::button_dark(QStringLiteral("Left text"));
    left->set_text_align(QStringLiteral("left"));
    left->set_extra_padding(10);
    add(1, 3, left);

    auto* icon = new ov::button_dark();
    icon->set_icon(camera, -1, -1, highlight, normal);
    icon->setToolTip(QStringLiteral("Single-colour icon"));
    add(2, 0, icon);
    auto* hovered = new ov::button_dark();
    hovered->set_icon(camera, -1, -1, highlight, normal);
    hovered->setAttribute(Qt::WA_UnderMouse, true);
    add(2, 1, hovered);
    auto* icon_disabled = new ov::button_dark();
    icon_disabled->set_icon(camera, -1, -1, highlight, normal);
    icon_disabled->setEnabled(false);
    add(2, 2, icon_disabled);
    auto* multicolour = new ov::button_dark();
    multicolour->set_multicolor_icon(turn, -1, -1, highlight, normal);
    add(2, 3, multicolour);

    auto* framed = new ov::button_dark(QStringLiteral("Checked frame"));
    framed->setCheckable(true);
    framed->setChecked(true);
    framed->set_style(true, false, false, true);
    add(3, 0, framed);
    auto* angle = new ov::button_dark();
    angle->set_icon(turn, -1, 4, highlight, normal);
    angle->custom_paint = [angle](QPainter& painter) {
        painter.setPen(QColor(198, 213, 210));
        painter.drawText(QRect(0, angle->height() - 14, angle->width(), 12), Qt::AlignCenter,
            QStringLiteral("45\u00B0"));
    };
    angle->setMinimumHeight(44);
    grid->addWidget(angle, 3, 1);
    add(3, 2, new ov::button(QStringLiteral("ov::button")));
    add(3, 3,
        new ov::button_html(
            QStringLiteral("<span style='color:#c6d5d2'>HTML <b>button</b></span>")));

    auto* toggles = new QHBoxLayout();
    QList<ov::button_toggle*> group;
    for (const char* text : { "Single", "Double", "360" }) {
        auto* toggle = new ov::button_toggle(QString::fromLatin1(text));
        toggle->setStyleSheet(
            QStringLiteral("QPushButton{color:rgb(198,213,210); "
                           "background:rgb(38,38,38); border:none; padding:6px;}"));
        group << toggle;
        toggles->addWidget(toggle);
    }
    for (auto* toggle : group) {
        toggle->set_group(group);
        toggle->set_one_must_stay_checked(true);
    }
    group.last()->setChecked(true);
    auto* switch_off = new ov::button_toggle_switch(QStringLiteral(":/gui/checkbox/unchecked.png"),
        QStringLiteral(":/gui/checkbox/checked.png"), true);
    switch_off->setFixedSize(14, 14);
    auto* switch_on = new ov::button_toggle_switch(QStringLiteral(":/gui/checkbox/unchecked.png"),
        QStringLiteral(":/gui/checkbox/checked.png"), true);
    switch_on->setFixedSize(14, 14);
    switch_on->setChecked(true);
    toggles->addSpacing(12);
    toggles->addWidget(switch_off);
    toggles->addWidget(switch_on);
    toggles->addStretch();
    grid->addLayout(toggles, 4, 0, 1, 4);

    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(caption(QStringLiteral("Buttons")));
    box->addLayout(grid);
    return new ov::panel(box, false);
}

QWidget* inputs_section()
{
    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    grid->addWidget(new ov::lineedit(QStringLiteral("Product 4711")), 0, 0);
    auto* disabled_edit = new ov::lineedit(QStringLiteral("disabled"));
    disabled_edit->setEnabled(false);
    grid->addWidget(disabled_edit, 0, 1);
    auto* combo = new ov::combobox(true);
    combo->addItems(
        { QStringLiteral("360 spin"), QStringLiteral("Single"), QStringLiteral("Detail") });
    grid->addWidget(combo, 1, 0);
    auto* disabled_combo = new ov::combobox(false);
    disabled_combo->addItem(QStringLiteral("disabled"));
    disabled_combo->setEnabled(false);
    grid->addWidget(disabled_combo, 1, 1);

    grid->addWidget(new ov::checkbox(QStringLiteral("Upload after shot"), nullptr, true), 2, 0);
    grid->addWidget(new ov::checkbox(QStringLiteral("Remove background")), 2, 1);
    auto* coloured = new ov::checkbox(QStringLiteral("Scene colour"));
    coloured->init(4, QColor(114, 160, 200), QString(), QString(), QColor(198, 213, 210));
    coloured->setChecked(true);
    grid->addWidget(coloured, 3, 0);
    auto* disabled_check = new ov::checkbox(QStringLiteral("Disabled"), nullptr, true);
    disabled_check->setEnabled(false);
    grid->addWidget(disabled_check, 3, 1);

    auto* first = new ov::radio(QStringLiteral("Turntable"));
    first->setChecked(true);
    grid->addWidget(first, 4, 0);
    grid->addWidget(new ov::radio(QStringLiteral("Carousel")), 4, 1);
    auto* disabled_radio = new ov::radio(QStringLiteral("Disabled"));
    disabled_radio->setEnabled(false);
    grid->addWidget(disabled_radio, 5, 0);
    grid->addWidget(new ov::clickable_label(QStringLiteral("<u>Clickable label</u>"), true), 5, 1);

    auto* s = new slider(Qt::Horizontal);
    s->setRange(0, 100);
    s->setValue(35);
    s->setDefaultValue(50);
    grid->addWidget(s, 6, 0);
    auto* disabled_slider = new slider(Qt::Horizontal);
    disabled_slider->setRange(0, 100);
    disabled_slider->setValue(70);
    disabled_slider->setEnabled(false);
    grid->addWidget(disabled_slider, 6, 1);

    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(caption(QStringLiteral("Inputs")));
    box->addLayout(grid);
    return new ov::panel(box, false);
}

QWidget* status_section()
{
    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 0, 8, 8);
    box->addWidget(caption(QStringLiteral("Status (topless panel)")));
    auto* not_connected = new led_indicator(QStringLiteral("Turntable"));
    auto* error = new led_indicator(QStringLiteral("Lights"));
    error->set_error();
    auto* busy = new led_indicator(QStringLiteral("Camera"));
    busy->set_extra_name(QStringLiteral(" (front)"));
    busy->set_busy();
    busy->set_extra_text(QStringLiteral("3 of 36"));
    auto* ready = new led_indicator(QStringLiteral("360 camera"));
    ready->set_ready();
    for (auto* led : { not_connected, error, busy, ready })
        box->addWidget(led);
    return new ov::panel(box, true);
}

QWidget* scroll_section()
{
    auto* area = new ov::scroll_area_vertical();
    for (int i = 1; i <= 12; ++i) {
        auto* label = new QLabel(QStringLiteral("Preset %1").arg(i));
        label->setContentsMargins(6, 3, 6, 3);
        area->content_layout->addWidget(label);
    }
    area->setFixedHeight(130);
    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(caption(QStringLiteral("Scroll area")));
    box->addWidget(area);
    return new ov::panel(box, false);
}

QWidget* faders_section()
{
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* gain = new ov::fader_normal_vertical_texts(
        1, 1000, 10, true, true, QStringLiteral("1k"), QStringLiteral("1"));
    auto* level = new ov::fader_normal_vertical_texts(
        0, 100, 80, false, false, QStringLiteral("100"), QStringLiteral("0"));
    auto* bare = new ov::fader_normal_vertical_texts(0, 255, 40, false, true, QString(), QString());
    for (QWidget* w : std::initializer_list<QWidget*> { gain, level, bare })
        row->addWidget(w, 0, Qt::AlignTop);
    row->addStretch();
    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(caption(QStringLiteral("Faders")));
    box->addLayout(row);
    return new ov::panel(box, false);
}

QWidget* overlay_section()
{
    auto* host = new QWidget();
    host->setFixedSize(420, 200);
    auto* behind = new QVBoxLayout(host);
    for (const char* text : { "Layer 1 done", "Turntable at 0\u00B0", "Camera ready" })
        behind->addWidget(new QLabel(QString::fromUtf8(text)));
    auto* overlay = new widget_overlay(host);
    overlay->setGeometry(0, 0, 420, 200);
    overlay->set_heading_text(QStringLiteral("Next layer"));
    overlay->set_message_text(
        QStringLiteral("Put the next layer on the turntable, then continue."));
    overlay->set_button1_text(QStringLiteral("Continue"));
    overlay->set_button2_text(QStringLiteral("Cancel shot"));
    overlay->set_buttons_enabled(true);
    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(caption(QStringLiteral("Overlay")));
    box->addWidget(host);
    return new ov::panel(box, false);
}

QWidget* about_section()
{
    auto* about = new ov::dialog_about();
    about->default_3rdparty_libs(true, false);
    // Shown inside the gallery rather than as a window of its own.
    about->setWindowFlags(Qt::Widget);
    auto* box = new QVBoxLayout();
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(caption(QStringLiteral("About dialog")));
    box->addWidget(about);
    return new ov::panel(box, false);
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvantis.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.83"));
    QApplication app(argc, argv);
    QApplication::setPalette(ov::desktop_dark_palette());
    tessaline_init_resources();
    ov::dialog_about::set_source_revision(QStringLiteral("gallery"));

    QString screenshot;
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--screenshot"));
    if (at >= 0) {
        if (at + 1 >= arguments.size()) {
            std::fprintf(stderr, "widget_gallery: --screenshot needs a file name\n");
            return 2;
        }
        screenshot = arguments.at(at + 1);
    }

    QTemporaryDir icons;
    QWidget window;
    window.setObjectName(QStringLiteral("gallery"));
    window.setWindowTitle(QStringLiteral("Tessaline widget gallery"));
    window.setStyleSheet(QStringLiteral("#gallery{background-color:rgb(47,47,47);} "
                                        "QLabel{color:rgb(198,213,210);}"));
    window.setAttribute(Qt::WA_StyledBackground, true);

    auto* columns = new QHBoxLayout(&window);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(12);
    auto* left = new QVBoxLayout();
    left->setSpacing(12);
    left->addWidget(buttons_section(icons));
    left->addWidget(inputs_section());
    left->addWidget(status_section());
    left->addStretch();
    auto* middle = new QVBoxLayout();
    middle->setSpacing(12);
    middle->addWidget(overlay_section());
    middle->addWidget(about_section());
    middle->addStretch();
    auto* right = new QVBoxLayout();
    right->setSpacing(12);
    right->addWidget(faders_section());
    right->addWidget(scroll_section());
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    window.move(0, 0);
    window.show();
    if (!screenshot.isEmpty()) {
        // Give the window system a moment to map and paint the window before it is grabbed.
        QTimer::singleShot(500, &window, [&window, &screenshot] {
            const bool saved = window.grab().save(screenshot, "PNG");
            if (!saved)
                std::fprintf(stderr, "widget_gallery: cannot write %s\n", qPrintable(screenshot));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
