#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

// The file and folder choosers of the settings dialog. Tests answer them through the responder
// instead of a person; an empty responder restores Qt's dialogs.
namespace file_chooser {

enum class kind { file, folder };

QString open_file(
    QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString existing_folder(QWidget* parent, const QString& title, const QString& start);

// Called with what the chooser would show; returns the chosen path, empty for a cancel.
using responder = std::function<QString(
    kind what, const QString& title, const QString& start, const QString& filter)>;
void set_test_responder(responder answer);

} // namespace file_chooser
