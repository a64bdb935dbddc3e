/*
 * Shows the program's logo, version, web site and rights notice, with a link that opens the
 * library list. The constructor fills the labels once and fixes the size, so the application's
 * version, organisation and source revision have to be set before the dialog is made. The library
 * list is instead built anew on each click by the library_list function, which
 * default_3rdparty_libs installs. The source revision is shared by the whole process through
 * static functions.
 */
#include "ov/widgets/dialog_about.h"

#include "ov/widgets/clickable_label.h"
#include "zbk/global_storage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <string>

namespace ov {

namespace {

// A function-local static is created on first use, so the revision can be set early without
// depending on the order in which static objects are initialised.
QString& revision_store()
{
    static QString revision;
    return revision;
}

} // namespace

dialog_about::dialog_about(QWidget* parent)
    : QDialog(parent)
{
    // Child widgets without a font of their own inherit this one; the captions are given the bold
    // font explicitly.
    setFont(QFont(QStringLiteral("FreeSans"), 12));
    QFont caption_font(QStringLiteral("FreeSansBold"), 14, 75);
    // The style sheet's background rule selects by this name, so renaming the object would lose
    // the background. The * rule colours the text of the child widgets as well.
    setObjectName(QStringLiteral("dialog_about"));
    setStyleSheet(QStringLiteral(
        "#dialog_about{ background-color:rgb(47,47,47); }*{ color:rgb(198,213,210); }"));
    setWindowTitle(tr("About"));
    setWindowFlags(windowFlags() & ~Qt::WindowFlags(0x1C000));

    auto* main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 10);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("logobg"));
    header->setFixedHeight(97);
    header->setStyleSheet(QStringLiteral("#logobg{ background-image:url(:/images/Head.png);}"));
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(0);
    auto* logo = new QLabel(header);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setStyleSheet(QStringLiteral("background-image:none; background-color:none;"));
    const std::string logo_path
        = zbk::global_storage<std::string, std::string>::get("image_logo", ":/images/logo.png");
    const QPixmap logo_picture(QString::fromStdString(logo_path));
    // A picture that cannot be loaded leaves the label empty, and the header keeps its fixed
    // height.
    if (!logo_picture.isNull())
        logo->setPixmap(logo_picture);
    header_layout->addStretch();
    header_layout->addWidget(logo);
    header_layout->addStretch();
    main_layout->addWidget(header);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(20, 0, 20, 0);
    main_layout->addLayout(grid, 1);

    auto* version_caption = new QLabel(tr("Version:"), this);
    version_caption->setFont(caption_font);
    // Reads like "2.1 - 64 Bit" followed by the system's name. WordSize is that of the build, so a
    // 32-bit program shows 32 even on a 64-bit system.
    auto* version = new QLabel(QCoreApplication::applicationVersion()
            + QStringLiteral(" - %1 Bit %2")
                  .arg(QSysInfo::WordSize)
                  .arg(QSysInfo::prettyProductName()),
        this);
    version->setObjectName(QStringLiteral("version"));
    grid->addWidget(version_caption, 0, 0);
    grid->addWidget(version, 0, 1);

    main_layout->addSpacing(20);

    QString domain = QCoreApplication::organizationDomain();
    if (domain.isEmpty())
        domain = QStringLiteral("orvantis.com");
    auto* website_caption = new QLabel(tr("Website:"), this);
    website_caption->setFont(caption_font);
    auto* website = new QLabel(
        QStringLiteral("<a style=\"color:#728a84\" href=\"https://www.%1\">www.%1</a>").arg(domain),
        this);
    website->setObjectName(QStringLiteral("website"));
    website->setTextFormat(Qt::RichText);
    // Makes the label open the link in the desktop's browser instead of only emitting
    // linkActivated.
    website->setOpenExternalLinks(true);
    grid->addWidget(website_caption, 1, 0);
    grid->addWidget(website, 1, 1);

    m_library_link
        = new clickable_label(tr("Click here for 3rd party library information"), true, this);
    m_library_link->setObjectName(QStringLiteral("library_link"));
    // The member is read at click time, so library_list may be set or replaced after construction;
    // while it is empty a click does nothing.
    connect(m_library_link, &clickable_label::clicked, this, [this] {
        if (library_list)
            library_list(this);
    });
    main_layout->addWidget(m_library_link, 0, Qt::AlignHCenter);

    auto* notice = new QLabel(rights_notice(QDateTime::currentDateTimeUtc()), this);
    notice->setObjectName(QStringLiteral("rights_notice"));
    main_layout->addWidget(notice, 0, Qt::AlignHCenter);

    // Measured after the last widget is added. The width gets a fifth more, with the fraction cut:
    // a hint of 401 gives 481.
    const QSize hint = sizeHint();
    setFixedHeight(hint.height());
    setFixedWidth(int(hint.width() * 1.2));
}

// Stores a function and builds no dialog yet; a later call replaces it. The flags are copied, but
// the extra entries are read through the captured pointer at click time, so entries added after
// this call still appear. The stored function must not run after this dialog is gone.
void dialog_about::default_3rdparty_libs(bool with_exiftool, bool with_imaging)
{
    library_list = [this, with_exiftool, with_imaging](QWidget* parent) {
        dialog_3rd_part_lib_info dialog(parent);
        dialog.add_library(dialog_3rd_part_lib_info::qt_library());
        if (with_exiftool)
            dialog.add_library(dialog_3rd_part_lib_info::exiftool_library());
        if (with_imaging) {
            dialog.add_library(dialog_3rd_part_lib_info::freeimage_library());
            dialog.add_library(dialog_3rd_part_lib_info::little_cms_library());
            // The image library reads and writes JPEG, TIFF and PNG through these directly.
            dialog.add_library(dialog_3rd_part_lib_info::libjpeg_turbo_library());
            dialog.add_library(dialog_3rd_part_lib_info::libtiff_library());
            dialog.add_library(dialog_3rd_part_lib_info::libpng_library());
        }
        for (const third_party_library& library : m_extra_libraries)
            dialog.add_library(library);
        dialog.exec();
    };
}

// Appends, so repeated calls add up and duplicates stay.
void dialog_about::add_3rdparty_libs(const std::vector<third_party_library>& libraries)
{
    m_extra_libraries.insert(m_extra_libraries.end(), libraries.begin(), libraries.end());
}

// Moves the dialog only if it would then lie wholly on the primary screen; otherwise it stays put
// and the result is false. The widget should be a top-level window, because a child's geometry is
// relative to its parent.
bool dialog_about::centre_on(QWidget* widget)
{
    if (!widget)
        return false;
    const QRect target = widget->geometry();
    const QRect current = geometry();
    // QRect's right edge is left + width - 1, hence the matching - 1 here. A target from 100 to
    // 899 has its middle at 499; a dialog 400 wide takes off 199 and starts at 300, leaving 200
    // pixels on both sides.
    const int left = (target.left() + target.right()) / 2 - (current.width() - 1) / 2;
    const int top = (target.top() + target.bottom()) / 2 - (current.height() - 1) / 2;
    const QRect centred(QPoint(left, top), current.size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->geometry().contains(centred))
        return false;
    setGeometry(centred);
    return true;
}

// Failed centring is no error: the dialog runs anyway, without having been moved.
int dialog_about::exec_centered_on(QWidget* widget)
{
    centre_on(widget);
    return exec();
}

void dialog_about::set_source_revision(const QString& revision)
{
    revision_store() = revision;
}

QString dialog_about::source_revision()
{
    return revision_store();
}

// Converting to UTC first makes the year independent of the local zone: half past midnight on 1
// January, one hour ahead of UTC, still gives the old year.
int dialog_about::rights_year(const QDateTime& now)
{
    return now.toUTC().date().year();
}

QString dialog_about::rights_notice(const QDateTime& now)
{
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = QStringLiteral("Orvantis");
    QString notice
        = QStringLiteral("Copyright \u00A9 2015-%1 %2").arg(rights_year(now)).arg(organisation);
    // A revision of "r123" ends the notice with " (r123)"; without one the brackets are left out
    // too.
    const QString revision = source_revision();
    if (!revision.isEmpty())
        notice += QStringLiteral(" (") + revision + QStringLiteral(")");
    return notice;
}

} // namespace ov
