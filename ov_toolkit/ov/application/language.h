#pragma once

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

class QObject;
class QTranslator;
class QWidget;

namespace ov {

// The UI languages offered to the operator (German and English, and whatever main adds).
QList<QLocale>& supported_languages();

// The suffix of the UI language: the stored text of `key` when it is not empty, otherwise the
// system language's suffix when that language is offered, otherwise "en".
QString get_language_suffix(const QString& key);
// The same rule for a given stored value and system language.
QString language_suffix_for(const QString& stored, QLocale::Language system_language);

// Loads and installs, in this order, Qt's own translations for `suffix` (from Qt's translations
// folder), the application's (":/translations/<suffix>") and the toolkit's
// (":/translations/toolkit_<suffix>"), so that the toolkit's win over the application's and both
// over Qt's. Each translator is installed, owned by `owner`, whether or not its file was found
// (none is for English). Returns them in that order.
QList<QTranslator*> install_translators(QObject* owner, const QString& suffix);

// After the settings dialog: when the language suffix differs from `previous_suffix`, asks
// whether to quit now; true when the operator chose to quit: the top-level window of `parent`
// is closed as the operator would close it, and the event loop is told to end. False, and the
// program goes on, when that window refuses to close.
bool ask_for_application_restart_if_language_changed(
    QWidget* parent, const QString& previous_suffix);

// Opens the help page of the UI language: `path_template` with "%1" replaced by the suffix,
// written to a per-user folder and opened in the system's browser.
void open_help(const QString& path_template);
// The name help pages give the key behind Qt's CTRL modifier on this platform.
QString command_key_name();
// Where open_help writes the page for `suffix`.
QString help_target_path(const QString& suffix);

} // namespace ov
