/*
 * Draws one tile, a title above a thumbnail, and loads that thumbnail from a picture file. A tile
 * knows its hotspot data but not the path of its picture; the owner keeps that and listens to
 * cleared, which the context menu's Delete action emits. The thumbnail, the label and the Delete
 * action change together in set_image and set_default_image.
 */
#include "pipeline/ui/tour_item.h"

#include "ov/image/image_unified.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

QFont tour_item::font;

namespace {

const char* const menu_style
    = "QMenu { border: 1px solid rgb(99, 99, 99); background-color: rgb(47, 47, 47); }"
      "QMenu::item:selected { color: rgb(0, 0, 0); background-color: rgb(200,210,200); }"
      "QMenu::item:disabled { color: rgba(198,213,210,63); }";

QPixmap placeholder()
{
    // Loaded on first use and then shared, since a QPixmap needs a running GUI application and
    // cannot be built as a global.
    static const QPixmap picture(QStringLiteral(":/images/tour_placeholder.png"));
    return picture;
}

} // namespace

tour_item::tour_item(QWidget* parent)
    : tour_item(QString(), parent)
{
}

tour_item::tour_item(const QString& title, QWidget* parent)
    : QWidget(parent)
    , title(title)
{
    init();
}

tour_item::~tour_item() = default;

void tour_item::init()
{
    // The initialiser of a local static runs once, so the first tile sets the shared font and
    // later ones reuse it.
    static const bool font_ready = [] {
        font = QFont(QStringLiteral("FreeSansBold"), 14, 75);
        return true;
    }();
    Q_UNUSED(font_ready);
    setFont(font);
    setStyleSheet(QStringLiteral("color: rgb(198,213,210);"));

    title_view = new QLabel(title, this);
    picture_view = new QLabel(this);
    picture_view->setFixedSize(picture_width, picture_height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(4);
    layout->addWidget(title_view, 0);
    layout->addWidget(picture_view, 1);

    menu = new QMenu(this);
    menu->setStyleSheet(QString::fromLatin1(menu_style));
    action_delete = menu->addAction(tr("&Delete"));
    connect(action_delete, &QAction::triggered, this, [this] { emit cleared(this); });
    // Comes last, as it needs both the picture label and the Delete action.
    set_default_image();
}

void tour_item::set_title(const QString& text)
{
    title = text;
    title_view->setText(text);
}

void tour_item::set_image(const QImage& image)
{
    if (image.isNull()) {
        set_default_image();
        return;
    }
    // Kept as an image so that another tile can take it over without loading the file again.
    thumbnail = image;
    picture_view->setPixmap(QPixmap::fromImage(thumbnail));
    action_delete->setEnabled(true);
}

void tour_item::set_image(const QString& path)
{
    set_image(load_thumbnail(path));
}

QImage tour_item::load_thumbnail(const QString& path)
{
    qInfo("%s: Loading '%s'", "void tour_item::set_image(const QString &)", qUtf8Printable(path));
    ov::image_unified<ov::image_freeimage> picture(path, false, false, true);
    if (!picture.image)
        return QImage();
    // The loader leaves the pixels in the picture's own colour space.
    if (cmsHTRANSFORM to_srgb = picture.image.get_icc_profile_transform())
        picture.image.transform_pixels(to_srgb);
    picture.image.convert_to_32_bits();
    // The QImage made below is used as 32-bit pixels, so a picture that did not convert counts as
    // not loadable.
    if (picture.image.bytes_per_pixel() != 4)
        return QImage();
    // Reduced on the image library's workers before it becomes a QImage: a camera picture is
    // a hundred times the size of the thumbnail.
    const QSize fit = QSize(picture.image.width(), picture.image.height())
                          .scaled(picture_width, picture_height, Qt::KeepAspectRatio)
                          .expandedTo(QSize(1, 1));
    // A picture of 6000 by 4000 becomes 174 by 116. One of 6000 by 20 would get a height of 175 *
    // 20 / 6000 = 0, which expandedTo raises to 1.
    const ov::image_unified<ov::image_freeimage> small
        = picture.scaled_bilinear(fit.width(), fit.height());
    const ov::image_crossbreed pixels(small.image);
    return pixels.qimage().convertToFormat(QImage::Format_RGB32);
}

void tour_item::set_default_image()
{
    thumbnail = QImage();
    picture_view->setPixmap(placeholder());
    action_delete->setEnabled(false);
}

void tour_item::set_hovering(bool on)
{
    if (hovering == on)
        return;
    hovering = on;
    update();
}

void tour_item::set_hotspot(
    bool is_required, const QJsonObject& json, std::optional<hotspot_type> list)
{
    required = is_required;
    hotspot_json = json;
    type = list;
}

void tour_item::paintEvent(QPaintEvent* event)
{
    // A plain widget draws its style sheet only when asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
    if (!hovering)
        return;
    painter.setPen(QPen(QColor(240, 240, 240), 2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The two-pixel pen is centred on the rectangle's edge, so the frame fills just the outermost
    // two pixels: in a tile 200 wide, columns 0 and 1 and columns 198 and 199.
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}

void tour_item::contextMenuEvent(QContextMenuEvent* event)
{
    // exec waits until the menu closes, so cleared is emitted while this call is still running.
    menu->exec(event->globalPos());
}
