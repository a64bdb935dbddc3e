#pragma once

#include <QtCore/QString>

#include <map>
#include <string>

class QWidget;

namespace zbk::qt {

// A flat style-sheet text as name/value entries per selector. Reading knows only "name:value"
// pieces separated by ';', which all land under the empty selector; braces mean nothing.
class stylesheet {
public:
    using entries = std::map<std::string, std::string>;

    stylesheet();
    explicit stylesheet(const QString& text);

    // Adds the entries of `text`; a later value replaces an earlier one of the same name.
    void set(const std::string& text);
    std::string to_string() const;
    void apply(QWidget* widget) const;

    const std::map<std::string, entries>& selectors() const { return selectors_; }
    entries& operator[](const std::string& selector) { return selectors_[selector]; }

private:
    std::map<std::string, entries> selectors_;
};

} // namespace zbk::qt
