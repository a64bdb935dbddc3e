/*
 * Asks for a file or folder path through one shared responder if it is set, and through Qt's modal
 * dialogs otherwise; the responder is checked on every call, so setting or clearing it takes
 * effect at the next one.
 */
#include "settings/file_chooser.h"

#include <QtWidgets/QFileDialog>

#include <utility>

namespace file_chooser {

namespace {

responder& current_responder()
{
    static responder answer;
    return answer;
}

} // namespace

QString open_file(
    QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    if (current_responder())
        return current_responder()(kind::file, title, start, filter);
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString existing_folder(QWidget* parent, const QString& title, const QString& start)
{
    // A folder has no filter, so the responder gets a null string in its place.
    if (current_responder())
        return current_responder()(kind::folder, title, start, QString());
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

void set_test_responder(responder answer)
{
    current_responder() = std::move(answer);
}

} // namespace file_chooser
