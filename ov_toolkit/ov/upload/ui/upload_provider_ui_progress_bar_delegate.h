#pragma once

#include "ov/upload/upload_package.h"

#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

namespace ov {

// The progress column of the upload window: a rounded bar in the colour of the package's
// state over a dark groove. A failed package that sent nothing shows a full red bar.
class upload_provider_ui_progress_bar_delegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit upload_provider_ui_progress_bar_delegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

    static QColor background_colour();
    // The background colour for a value that is no state.
    static QColor state_colour(int state);
};

} // namespace ov
