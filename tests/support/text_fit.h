#pragma once

// Whether the texts of a window fit the widgets that show them, and whether its accelerators
// clash: what a longer language (German, French) breaks first. A widget counts when it is
// visible in the window given.

#include <QtGui/QKeySequence>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>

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
            if (edit->placeholderText().isEmpty() || qobject_cast<QComboBox*>(edit->parent())
                || qobject_cast<QAbstractSpinBox*>(edit->parent()))
                continue;
            const int text = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
            if (text + 8 > edit->width())
                clipped << describe(edit, edit->placeholderText(), { text + 8, edit->height() });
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
