#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QStyledItemDelegate>

namespace ov {

// A button drawn in a table cell (restart, remove): one icon in three looks, recoloured from
// one picture with alpha. The cell's display value says whether the button is active; the
// view reports the click.
class upload_provider_ui_button_delegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit upload_provider_ui_button_delegate(
        const QString& image_path, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

    const QImage& normal_image() const { return normal; }
    const QImage& hover_image() const { return hover; }
    const QImage& disabled_image() const { return disabled; }

private:
    QImage normal;
    QImage hover;
    QImage disabled;
};

} // namespace ov
