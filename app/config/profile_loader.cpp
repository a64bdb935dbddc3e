#include "config/profile_loader.h"

#include "config/application_config.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace {

void refuse(QWidget* window, const QString& text)
{
    ov::message_box::critical(window,
        QCoreApplication::translate(
            "application_config", "Failed to load application configuration"),
        text, QMessageBox::Ok, QMessageBox::NoButton);
    QTimer::singleShot(0, window, &QCoreApplication::quit);
}

QString& profile_resource_override()
{
    static QString resource;
    return resource;
}

} // namespace

QString application_profile_resource()
{
    const QString& chosen = profile_resource_override();
    return chosen.isEmpty() ? QStringLiteral(TESSALINE_PROFILE_RESOURCE) : chosen;
}

void set_application_profile_resource(const QString& resource)
{
    profile_resource_override() = resource;
}

bool load_application_profile(QWidget* window, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(window,
            QCoreApplication::translate("application_config",
                "Application configuration \"%1\" could not be loaded. Exiting now.")
                .arg(file.fileName()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    // The text ends at the first zero byte, as a C string would.
    const QString text = QString::fromUtf8(bytes.constData());
    // Every profile starts from the defaults: a key one profile leaves out must not keep the value
    // an earlier profile of the same process gave it.
    application_config loaded;
    if (const auto error = parse_application_config(loaded, text)) {
        refuse(window,
            QCoreApplication::translate("application_config",
                "Application configuration \"%1\" could not be loaded: \"%2\". Exiting now.")
                .arg(file.fileName(), *error));
        return false;
    }
    *application_config::instance() = loaded;
    return true;
}
