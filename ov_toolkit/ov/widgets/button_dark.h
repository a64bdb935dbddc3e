#pragma once

#include "ov/image/pixel_argb.h"

#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

class QImage;
class QPainter;

namespace ov {

// The push button every panel is built from: a 9 by 9 border image stretched over the button,
// the dark palette for its text, an optional recoloured icon with normal, mouse-over and
// disabled looks, and a custom painter that draws over everything.
class button_dark : public QPushButton {
    Q_OBJECT
public:
    // One icon in three looks, recoloured from one picture.
    class img_highlighter {
    public:
        pixel_argb normal_color { 0xFF000000u };
        pixel_argb highlight_color { 0xFF000000u };
        QString path;
        std::unique_ptr<QImage> normal;
        std::unique_ptr<QImage> highlight;
        std::unique_ptr<QImage> disabled;
        int icon_width = 0;
        bool multicolor = false;

        img_highlighter();
        ~img_highlighter();

        // Takes the colours and the path (logging a missing file) and recolours.
        void set(const QString& icon_path, pixel_argb highlight_colour, pixel_argb normal_colour);
        // Reloads and recolours the three images from the path.
        void update();
        // Recolours the three images, all loaded from the same picture, in place.
        void create_images(QImage& normal_image, QImage& highlight_image, QImage& disabled_image);
        // The painter for this icon at x, y (-1 centres on that axis).
        std::function<void(QPainter&, QPushButton*)> get_custom_paint_ex(int x, int y);
    };

    explicit button_dark(QWidget* parent = nullptr);
    button_dark(const QString& text, QWidget* parent = nullptr);
    ~button_dark() override;

    void set_type(const QString& type);
    void set_text_align(const QString& align);
    void set_style(bool checked_frame, bool checked_border_image, bool highlight_checked,
        bool pressed_border_image);
    void set_extra_padding(int pixels);
    void set_text_color(pixel_argb colour);
    void reset_text_color();

    void set_icon(const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal);
    void set_multicolor_icon(
        const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal);
    void set_checked_icon(
        const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal);
    void set_multicolor_checked_icon(
        const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal);
    void set_pressed_icon(
        const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal);
    void set_multicolor_pressed_icon(
        const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal);

    void adjust_width_to_icon(int left, int right);
    void update_stylesheet();

    const QString& type() const { return m_type; }
    const QString& text_align() const { return m_text_align; }
    const img_highlighter& normal_icon() const { return m_normal_icon; }
    const img_highlighter& checked_icon() const { return m_checked_icon; }
    const img_highlighter& pressed_icon() const { return m_pressed_icon; }

    // Drawn on every paint after the icon, with the button's painter.
    std::function<void(QPainter&)> custom_paint;

    static const char* const style_template;
    static const char* const style_disabled_theme;
    static const char* const style_disabled_custom;
    static const char* const style_checked;
    static const char* const style_pressed;
    static const char* const style_padding;
    static const char* const default_type;
    static const char* const default_text_align;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    QString m_type;
    QString m_text_align;
    img_highlighter m_normal_icon;
    img_highlighter m_checked_icon;
    img_highlighter m_pressed_icon;
    bool m_checked_frame = false;
    bool m_highlight_checked = true;
    bool m_checked_border_image = true;
    bool m_pressed_border_image = true;
    int m_extra_padding = 0;
    pixel_argb m_text_color { 0xFF000000u };
    bool m_use_text_color = false;
    std::function<void(QPainter&, QPushButton*)> m_icon_painter;
};

} // namespace ov
