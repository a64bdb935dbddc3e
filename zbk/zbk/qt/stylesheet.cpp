/*
 * Parses flat style-sheet text into name/value entries under the empty selector and writes the
 * entries of all selectors back as text for a widget.
 */
#include "zbk/qt/stylesheet.h"

#include "zbk/split.h"

#include <QtWidgets/QWidget>

namespace zbk::qt {

stylesheet::stylesheet()
{
    selectors_[std::string()];
}

stylesheet::stylesheet(const QString& text)
    : stylesheet()
{
    set(text.toUtf8().toStdString());
}

void stylesheet::set(const std::string& text)
{
    entries& plain = selectors_[std::string()];
    split(text, ';', [&plain](array<char> piece) {
        const std::string entry = piece.str();
        // Only the first colon divides, so "a:b:c" gives the name "a" and the value "b:c"; spaces
        // stay part of both.
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos)
            return;
        std::string name = entry.substr(0, colon);
        std::string value = entry.substr(colon + 1);
        if (!name.empty() && !value.empty())
            plain[name] = value;
    });
}

std::string stylesheet::to_string() const
{
    std::string text;
    // The map is sorted, so the empty selector comes first and its entries precede the blocks, as
    // in "color:red;QLabel{color:blue;}".
    for (const auto& [selector, names] : selectors_) {
        if (names.empty())
            continue;
        if (!selector.empty())
            text += selector + "{";
        for (const auto& [name, value] : names)
            text += name + ":" + value + ";";
        if (!selector.empty())
            text += "}\n";
    }
    return text;
}

void stylesheet::apply(QWidget* widget) const
{
    if (widget)
        widget->setStyleSheet(QString::fromStdString(to_string()));
}

} // namespace zbk::qt
