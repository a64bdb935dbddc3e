#pragma once

// Whether the texts of a window fit the widgets that show them, and whether its accelerators
// clash: what a longer language (German, French) breaks first. A widget counts when it is
// visible in the window given.

#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStyleOptionFrame>

#include <QtCore/QMap>
#include <QtCore/QStringList>

namespace text_fit {

inline QString describe(const QWidget* widget, const QString& text, QSize needed)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(QString::fromLatin1(widget->metaObject()->className()), shown)
        .arg(needed.width())
        .arg(needed.height())
        .arg(widget->width())
        .arg(widget->height());
}

inline bool shown_in(const QWidget* widget, const QWidget* window)
{
    return widget->window() == window && widget->isVisibleTo(window);
}

// Every text of `window` that its widget cuts off: a label, a button, a check box or a radio
// button smaller than its text needs (a word-wrapped label lower than its lines), an entry of a
// combo box wider than the box, a placeholder wider than its line edit, a spin box too narrow
// for its prefix or suffix and number.
inline QStringList clipped_texts(QWidget* window)
{
    QStringList clipped;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!shown_in(widget, window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                continue;
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    clipped << describe(label, label->text(), { label->width(), needed });
            } else {
                const QSize needed = label->sizeHint();
                if (needed.width() > label->width() || needed.height() > label->height())
                    clipped << describe(label, label->text(), needed);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty())
                continue;
            // The width the style asks for the text and its padding; in height, the lines of
            // text themselves (a flat button may give up some of its vertical padding).
            const int lines = button->text().count(QLatin1Char('\n')) + 1;
            const QSize needed(button->sizeHint().width(), lines * button->fontMetrics().height());
            if (needed.width() > button->width() || needed.height() > button->height())
                clipped << describe(button, button->text(), needed);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->isEditable()) {
                QLineEdit* edit = combo->lineEdit();
                const int text = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
                // The line edit's own frame and text margins take a few pixels on each side.
                if (!edit->placeholderText().isEmpty() && text + 8 > edit->width())
                    clipped << describe(combo, edit->placeholderText(),
                        { text + 8 + combo->width() - edit->width(), combo->height() });
                continue;
            }
            for (int i = 0; i < combo->count(); ++i) {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = false;
                option.currentText = combo->itemText(i);
                const QFontMetrics metrics = combo->fontMetrics();
                const QSize contents(metrics.horizontalAdvance(combo->itemText(i))
                        + (combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4),
                    metrics.height());
                const QSize needed = combo->style()->sizeFromContents(
                    QStyle::CT_ComboBox, &option, contents, combo);
                if (needed.width() > combo->width())
                    clipped << describe(combo, combo->itemText(i), needed);
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (qobject_cast<QComboBox*>(edit->parent())
                || qobject_cast<QAbstractSpinBox*>(edit->parent()))
                continue;
            if (!edit->placeholderText().isEmpty()) {
                const int text = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
                if (text + 8 > edit->width())
                    clipped << describe(
                        edit, edit->placeholderText(), { text + 8, edit->height() });
            }
            // The value an operator types, as QLineEdit lays it out: inside the style's contents
            // rectangle less the text margins, two pixels on either side, and one more. A value
            // that does not fit is scrolled, its first letters out of sight. (A read-only field
            // shows a path chosen elsewhere, which may be longer than any field.)
            if (!edit->text().isEmpty() && edit->echoMode() == QLineEdit::Normal
                && !edit->isReadOnly()) {
                QStyleOptionFrame option;
                option.initFrom(edit);
                option.rect = edit->rect();
                option.lineWidth
                    = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
                option.midLineWidth = 0;
                option.state |= QStyle::State_Sunken;
                option.features = QStyleOptionFrame::None;
                const QRect contents
                    = edit->style()
                          ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                          .marginsRemoved(edit->textMargins());
                const int room = contents.width() - 2 * 2;
                const int text = edit->fontMetrics().horizontalAdvance(edit->text()) + 1;
                if (text > room)
                    clipped << describe(
                        edit, edit->text(), { edit->width() + text - room, edit->height() });
            }
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            const QString affixes
                = spin->property("prefix").toString() + spin->property("suffix").toString();
            if (affixes.isEmpty())
                continue;
            const QSize needed = spin->minimumSizeHint();
            if (needed.width() > spin->width())
                clipped << describe(spin, affixes, needed);
        }
    }
    return clipped;
}

// The one-line texts of `window` whose glyphs its labels cut at the top or the bottom: an accent
// above a capital ("É") that rises past the font's ascent is drawn outside a label that is only
// as tall as the font, when nothing above the label leaves it room. Each label is rendered as
// the screen shows it and its rows with ink are compared with the text's own height.
inline QStringList cut_glyphs(QWidget* window)
{
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (!shown_in(label, window) || text.isEmpty() || text.contains(QLatin1Char('\n'))
            || text.contains(QLatin1Char('<')) || !label->pixmap(Qt::ReturnByValue).isNull()
            || label->wordWrap())
            continue;
        const QRect ink = label->fontMetrics().tightBoundingRect(text);
        const QImage shown = label->grab().toImage();
        if (shown.isNull() || shown.height() < 2)
            continue;
        const QRgb background = shown.pixel(shown.width() - 1, shown.height() - 1);
        int first = -1;
        int last = -1;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (qAbs(qGray(pixel) - qGray(background)) > 40) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
            }
        }
        // Ink on the label's first or last row that is short of the text's height: cut there.
        // (One row of give for anti-aliasing and rounding.)
        const int rows = first < 0 ? 0 : last - first + 1;
        if (first >= 0 && rows < ink.height() - 1 && (first == 0 || last == shown.height() - 1))
            cut << QStringLiteral("%1 \"%2\": %3 of its %4 rows of ink shown")
                       .arg(QString::fromLatin1(label->metaObject()->className()), text)
                       .arg(rows)
                       .arg(ink.height());
    }
    return cut;
}

// The accelerators (the letter after "&") that two entries share: among the visible buttons and
// labels of `window`, and among the actions of each of its menus.
inline QStringList clashing_accelerators(QWidget* window)
{
    QStringList clashes;
    const auto collect = [&clashes](const QString& where, const QStringList& texts) {
        QMap<QString, QString> seen;
        for (const QString& text : texts) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (key.isEmpty())
                continue;
            const QString name = key.toString();
            if (seen.contains(name))
                clashes << QStringLiteral("%1: %2 in \"%3\" and \"%4\"")
                               .arg(where, name, seen.value(name), text);
            else
                seen.insert(name, text);
        }
    };
    QStringList texts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!shown_in(widget, window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            texts << label->text();
    }
    collect(QString::fromLatin1(window->metaObject()->className()), texts);
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                entries << action->text();
        }
        collect(QStringLiteral("menu \"%1\"").arg(menu->title()), entries);
    }
    return clashes;
}

} // namespace text_fit
