/*
 * Builds a dark dialog that lists libraries, each with a name, a description and, if given, a
 * licence text. The constructor sets up the heading and a vertical layout, and add_library appends
 * one block below what is already there, so entries appear in call order. The static functions
 * return ready-made entries without touching a dialog; a caller picks those it needs and passes
 * them to add_library. Entries have to be in place before exec, which fixes the window to the size
 * its contents ask for at that moment.
 */
#include "ov/widgets/dialog_3rd_part_lib_info.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace ov {

dialog_3rd_part_lib_info::dialog_3rd_part_lib_info(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About 3rd party libraries"));
    setStyleSheet(
        QStringLiteral("QDialog{background-color:rgb(47,47,47); color:rgb(198,213,210);}"));
    // Passing the dialog makes this its top-level layout, which the dialog then owns, so the
    // pointer kept for add_library needs no delete.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 10, 20, 10);
    m_layout->setSpacing(10);

    // The display name falls back to the application name when none was set, so the heading still
    // names the program.
    auto* heading = new QLabel(tr("%1 uses the following open source and/or 3rd party libraries:")
                                   .arg(QGuiApplication::applicationDisplayName()),
        this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setStyleSheet(QStringLiteral("font-size:16px;"));
    m_layout->addWidget(heading);
}

// Puts the block in a nested layout, so that its 5 pixel spacing keeps name, description and
// licence together while the outer 10 pixels separate the libraries. Duplicates are not filtered:
// adding the same library twice shows it twice.
void dialog_3rd_part_lib_info::add_library(const third_party_library& library)
{
    // Has no parent here because addLayout below hands it to m_layout; the widgets in it belong to
    // the dialog through their parent argument.
    auto* entry = new QVBoxLayout();
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(5);

    auto* name = new QLabel(library.name, this);
    name->setObjectName(QStringLiteral("library_name"));
    name->setStyleSheet(QStringLiteral("font-size:14px; font-weight:bold;"));
    entry->addWidget(name);

    auto* description = new QLabel(library.description, this);
    description->setObjectName(QStringLiteral("library_description"));
    description->setStyleSheet(QStringLiteral("font-size:12px;"));
    // Lets the user copy text such as a web address, which a plain-text label does not turn into a
    // link.
    description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    entry->addWidget(description);

    // An empty path means there is no licence text, and the block then consists of the two labels
    // alone. The ready-made entries below all take this path.
    if (!library.licence_path.isEmpty()) {
        auto* licence = new QTextEdit(this);
        licence->setObjectName(QStringLiteral("library_licence"));
        licence->setReadOnly(true);
        // Set as plain text so that angle brackets in a licence are shown rather than read as
        // markup.
        licence->setPlainText(licence_text(library.licence_path));
        entry->addWidget(licence);
    }
    m_layout->addLayout(entry);
}

// A file that cannot be opened gives a message with its path instead of an error, so the problem
// becomes visible in the dialog. The return value alone does not tell a caller which of the two it
// got.
QString dialog_3rd_part_lib_info::licence_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Could not open license text resource at ") + path;
    QByteArray bytes = file.readAll();
    // Text ends at the first zero byte: for "MIT" followed by a zero the index is 3 and three
    // bytes are kept. Without a zero byte indexOf gives -1 and everything is kept; index 0 is
    // valid and leaves an empty text.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Decoding after the cut is sound because UTF-8 never uses a zero byte inside a multi-byte
    // character.
    return QString::fromUtf8(bytes);
}

// Takes the size hint only now because it depends on the blocks added so far. Blocks until the
// dialog closes and returns its result code.
int dialog_3rd_part_lib_info::exec()
{
    setFixedSize(sizeHint());
    return QDialog::exec();
}

third_party_library dialog_3rd_part_lib_info::qt_library()
{
    // qVersion reports the Qt library loaded at run time, which can differ from the one the
    // program was compiled against. Only descriptions go through tr, which looks up the
    // translation when the entry is made.
    return { QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
        tr("This software dynamically links to Qt which is licensed under the LGPL license.\n"
           "The source code of Qt can be found at https://www.qt.io/download-open-source"),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::exiftool_library()
{
    return { QStringLiteral("Exiftool"),
        tr("ExifTool by Phil Harvey\nhttps://exiftool.org\n"
           "ExifTool runs as a separate program; it is free software under the same terms as "
           "Perl itself (the Artistic License or the GPL)."),
        QString() };
}

// This entry and the next four are added together by dialog_about::default_3rdparty_libs when its
// imaging flag is set, so a change to that set touches both places.
third_party_library dialog_3rd_part_lib_info::freeimage_library()
{
    return { QStringLiteral("FreeImage"),
        tr("This software uses the FreeImage open source image library.\n"
           "See https://freeimage.sourceforge.io for details.\n"
           "FreeImage is used under the FIPL, version 1.0."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::little_cms_library()
{
    return { QStringLiteral("Little CMS"),
        tr("This software uses the Little CMS open source color management library.\n"
           "See https://www.littlecms.com for details.\n"
           "Little CMS is used under the MIT license."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::libjpeg_turbo_library()
{
    return { QStringLiteral("libjpeg-turbo"),
        tr("This software is based in part on the work of the Independent JPEG Group.\n"
           "libjpeg-turbo is used under the IJG license and the Modified (3-clause) BSD "
           "license.\nSee https://libjpeg-turbo.org for details."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::libtiff_library()
{
    return { QStringLiteral("LibTIFF"),
        tr("This software uses LibTIFF, copyright Sam Leffler and Silicon Graphics, Inc., "
           "which is licensed under the LibTIFF license (BSD-like).\n"
           "See https://libtiff.gitlab.io/libtiff for details."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::libpng_library()
{
    return { QStringLiteral("libpng"),
        tr("This software uses libpng, which is licensed under the PNG Reference Library "
           "License.\nSee http://www.libpng.org/pub/png/libpng.html for details."),
        QString() };
}

// This entry and those after it are not part of the list default_3rdparty_libs puts together
// itself; an application can supply them through dialog_about::add_3rdparty_libs.
third_party_library dialog_3rd_part_lib_info::libgphoto2_library()
{
    return { QStringLiteral("libgphoto2"),
        tr("This software dynamically links to libgphoto2 which is licensed under the LGPL "
           "license.\nSee http://www.gphoto.org for details and its source code."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::nona_library()
{
    return { QStringLiteral("Hugin (nona)"),
        tr("This software runs nona of the Hugin panorama photo stitcher, which is licensed "
           "under the GPL license, as a separate program.\n"
           "See https://hugin.sourceforge.io for details and its source code."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::sqlite_library()
{
    return { QStringLiteral("SQLite"),
        tr("This software uses SQLite, which is in the public domain.\n"
           "See https://www.sqlite.org for details."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::libmodbus_library()
{
    return { QStringLiteral("libmodbus"),
        tr("This software dynamically links to libmodbus which is licensed under the LGPL "
           "license.\nSee https://libmodbus.org for details and its source code."),
        QString() };
}

third_party_library dialog_3rd_part_lib_info::openssl_library()
{
    return { QStringLiteral("OpenSSL"),
        tr("This software uses OpenSSL's libcrypto to hash uploads, and Qt Network uses OpenSSL "
           "for encrypted connections (HTTPS); OpenSSL is licensed under the Apache License "
           "2.0.\nSee https://www.openssl.org for details and its source code."),
        QString() };
}

// The fonts named here are the ones dialog_about requests, so a change of font there affects this
// text too.
third_party_library dialog_3rd_part_lib_info::freefont_library()
{
    return { QStringLiteral("GNU FreeFont"),
        tr("The window's fonts FreeSans and FreeSansBold come from GNU FreeFont, which is licensed "
           "under the GPL license with the font exception.\n"
           "See https://www.gnu.org/software/freefont for details and its source."),
        QString() };
}

} // namespace ov
