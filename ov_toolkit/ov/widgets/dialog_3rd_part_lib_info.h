#pragma once

#include <QtWidgets/QDialog>

#include <vector>

class QVBoxLayout;

namespace ov {

// One library the application uses: its name, what it is and where it comes from, and the
// resource path of its licence text (empty for none).
struct third_party_library {
    QString name;
    QString description;
    QString licence_path;
};

// The list of the open-source and other libraries the application uses.
class dialog_3rd_part_lib_info : public QDialog {
    Q_OBJECT
public:
    explicit dialog_3rd_part_lib_info(QWidget* parent = nullptr);

    void add_library(const third_party_library& library);

    // The entries the toolkit knows.
    static third_party_library qt_library();
    static third_party_library exiftool_library();
    static third_party_library freeimage_library();
    static third_party_library little_cms_library();
    static third_party_library libjpeg_turbo_library();
    static third_party_library libtiff_library();
    static third_party_library libpng_library();
    static third_party_library libgphoto2_library();
    static third_party_library nona_library();
    static third_party_library sqlite_library();
    static third_party_library libmodbus_library();
    static third_party_library openssl_library();
    static third_party_library freefont_library();

    // The licence text shown for a resource path, or the reason it cannot be shown.
    static QString licence_text(const QString& path);

public slots:
    int exec() override;

private:
    QVBoxLayout* m_layout = nullptr;
};

} // namespace ov
