#pragma once

#include "ov/widgets/dialog_3rd_part_lib_info.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QDialog>

#include <functional>
#include <vector>

namespace ov {

class clickable_label;

// The toolkit's modal About dialog: logo, version, the maker's web site, the list of the
// libraries the application uses and the rights notice with the source revision.
class dialog_about : public QDialog {
    Q_OBJECT
public:
    explicit dialog_about(QWidget* parent = nullptr);

    // Makes the library list show Qt, and ExifTool and the imaging libraries as asked, followed
    // by the entries given to add_3rdparty_libs.
    void default_3rdparty_libs(bool with_exiftool, bool with_imaging);
    // Entries of libraries the application itself uses, shown after the toolkit's ones.
    void add_3rdparty_libs(const std::vector<third_party_library>& libraries);

    // Centres the dialog on the widget (when it then lies on the default screen) and runs it.
    int exec_centered_on(QWidget* widget);
    // The centring step alone; true when the dialog was moved.
    bool centre_on(QWidget* widget);

    // Shows the library list with the given parent; empty until default_3rdparty_libs.
    std::function<void(QWidget*)> library_list;

    // The application's source revision for the rights notice. The toolkit does not know it;
    // the application sets it once at start-up.
    static void set_source_revision(const QString& revision);
    static QString source_revision();

    // The last year of the rights notice: the year of the given moment in UTC.
    static int rights_year(const QDateTime& now);
    static QString rights_notice(const QDateTime& now);

    clickable_label* library_link() const { return m_library_link; }

private:
    std::vector<third_party_library> m_extra_libraries;
    clickable_label* m_library_link = nullptr;
};

} // namespace ov
