#include "ov/application/language.h"

#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QMap>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTranslator>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QWidget>

namespace ov {

namespace {

const QMap<QLocale::Language, QString>& suffix_table()
{
    static const QMap<QLocale::Language, QString> table = {
        { QLocale::English, QStringLiteral("en") },
        { QLocale::French, QStringLiteral("fr") },
        { QLocale::German, QStringLiteral("de") },
        { QLocale::Korean, QStringLiteral("kr") },
    };
    return table;
}

} // namespace

QString command_key_name()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Cmd");
#else
    return QStringLiteral("Ctrl");
#endif
}

QList<QLocale>& supported_languages()
{
    static QList<QLocale> languages = { QLocale(QLocale::German, QLocale::AnyCountry),
        QLocale(QLocale::English, QLocale::AnyCountry) };
    return languages;
}

QString language_suffix_for(const QString& stored, QLocale::Language system_language)
{
    if (!stored.isEmpty())
        return stored;
    const auto& table = suffix_table();
    const auto found = table.find(system_language);
    if (found != table.end()
        && supported_languages().contains(QLocale(system_language, QLocale::AnyCountry)))
        return found.value();
    return table.value(QLocale::English);
}

QList<QTranslator*> install_translators(QObject* owner, const QString& suffix)
{
    const QString sources[] = {
        QStringLiteral("qt_") + suffix,
        QStringLiteral(":/translations/") + suffix,
        QStringLiteral(":/translations/toolkit_") + suffix,
    };
    const QString directories[] = {
        QLibraryInfo::location(QLibraryInfo::TranslationsPath),
        QString(),
        QString(),
    };
    QList<QTranslator*> installed;
    for (int i = 0; i < 3; ++i) {
        auto* translator = new QTranslator(owner);
        translator->load(sources[i], directories[i]);
        QCoreApplication::installTranslator(translator);
        installed << translator;
    }
    return installed;
}

QString get_language_suffix(const QString& key)
{
    const QString stored = QSettings().value(key).toString();
    return language_suffix_for(stored, QLocale::system().language());
}

bool ask_for_application_restart_if_language_changed(
    QWidget* parent, const QString& previous_suffix)
{
    if (get_language_suffix(QStringLiteral("lang")) == previous_suffix)
        return false;
    const auto answer = message_box::question(parent, QObject::tr("Application language changed"),
        QObject::tr("The application language has been changed.\nThe application needs to be "
                    "restarted to use the new language."),
        QObject::tr("Continue working"), QObject::tr("Quit now"), QMessageBox::Yes);
    if (answer != QMessageBox::No)
        return false;
    // The program ends as when the operator closes its window: the window's close asks the
    // programs it started to quit and waits for their answers while the event loop still runs.
    // Ending the loop first left them unasked, and the window's end waited for them in vain.
    if (parent && !parent->window()->close())
        return false;
    QCoreApplication::quit();
    return true;
}

QString help_target_path(const QString& suffix)
{
    // A per-user folder: a fixed name in the shared temporary folder could be planted or
    // replaced by another user before the browser opens it.
    QString name = QCoreApplication::applicationName().toLower();
    name.remove(QLatin1Char(' '));
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    return folder + QStringLiteral("/%1_help_%2.html").arg(name, suffix);
}

void open_help(const QString& path_template)
{
    const QString suffix = get_language_suffix(QStringLiteral("lang"));
    const QString path = path_template.arg(suffix);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning("Could not open help file for language \"%s\" with template \"%s\" resulting "
                 "in \"%s\"",
            qUtf8Printable(suffix), qUtf8Printable(path_template), qUtf8Printable(path));
        return;
    }
    const QByteArray bytes = source.readAll();
    QString text = QString::fromUtf8(bytes.constData());
    // Help texts name Qt's CTRL modifier as "Ctrl" or "Strg"; it is the Command key on macOS
    // and the Control key elsewhere. "CtXrl" and "StXrg" name the real Control key.
    text.replace(QStringLiteral("Ctrl"), command_key_name());
    text.replace(QStringLiteral("Strg"), command_key_name());
    text.replace(QStringLiteral("StXrg"), QStringLiteral("Ctrl"));
    text.replace(QStringLiteral("CtXrl"), QStringLiteral("Ctrl"));

    const QString target = help_target_path(suffix);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(text.toUtf8());
        out.flush();
        out.close();
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

} // namespace ov
