/*
 * Shows the program's captured console output in a window with tabs and turns it into a report to
 * mail or save. install() picks the capture to read from and sets up the shortcuts; from then on a
 * timer fetches waiting text while the window is visible and append() adds it to a category. A
 * category keeps its unfiltered text, which filtering and reports work from, while its view shows
 * just the lines that match the filter. uninstall() lets go of the capture and stops the timer.
 */
#include "ov/widgets/application_log.h"

#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtGui/QTextCursor>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

namespace ov {

namespace {

// A whole working day of verbose device logging fits comfortably; beyond this the oldest
// lines go, so a session left running for weeks does not grow without end.
constexpr int default_text_limit = 32 * 1024 * 1024;
// Limits the paragraphs in a view, apart from the character limit on the stored text. A view may
// thus show fewer lines than its category holds, and reports are made from the stored text.
constexpr int view_block_limit = 200000;

// Cuts only at line ends, so the text that is left starts with a whole line. With a limit of 100
// and 120 characters the excess is 120 - 75 = 45, and everything up to the first line feed at or
// after position 45 goes. If there is none, the whole text goes. Dividing the limit before
// multiplying keeps the result within int.
void drop_oldest_lines(QString& text, int limit)
{
    if (text.size() <= limit)
        return;
    // Down to three quarters, so that a full category does not move its text on every append.
    const int excess = text.size() - limit / 4 * 3;
    const int newline = text.indexOf(QLatin1Char('\n'), excess);
    text.remove(0, newline < 0 ? text.size() : newline + 1);
}

void scroll_to_end(QTextEdit* view)
{
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

} // namespace

application_log::application_log(QWidget* main_window)
    : QObject(main_window)
    , window_(std::make_unique<QWidget>())
    , text_limit_(default_text_limit)
{
    window_->setWindowTitle(tr("Application Log"));
    window_->resize(800, 300);
    // Without this an open log window would count as a window of the program and keep it running
    // after the main window was closed.
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    auto* grid = new QGridLayout(window_.get());

    filter_ = new QLineEdit(window_.get());
    filter_->setPlaceholderText(QStringLiteral("Filter..."));
    filter_->setClearButtonEnabled(true);
    grid->addWidget(filter_, 0, 0);

    send_ = new QPushButton(QIcon::fromTheme(QStringLiteral("mail-send"),
                                QIcon::fromTheme(QStringLiteral("document-send"))),
        tr("Send to OV"), window_.get());
    grid->addWidget(send_, 0, 1);
    save_ = new QPushButton(
        QIcon::fromTheme(QStringLiteral("document-save")), tr("Save to disk"), window_.get());
    grid->addWidget(save_, 0, 2);
    clear_ = new QPushButton(
        QIcon::fromTheme(QStringLiteral("edit-delete")), tr("Clear log"), window_.get());
    grid->addWidget(clear_, 0, 3);

    tabs_ = new QTabWidget(window_.get());
    tabs_->setTabBarAutoHide(true);
    grid->addWidget(tabs_, 1, 0, 1, 4);

    // The timer runs from construction on, but refresh() returns at once until there is a capture
    // and the window is visible.
    refresh_timer_.setInterval(100);
    connect(&refresh_timer_, &QTimer::timeout, this, &application_log::refresh);
    // Only the current tab is filtered again while the operator types. The others catch up when
    // they are selected, because currentChanged leads to refilter() too.
    connect(filter_, &QLineEdit::textChanged, this, [this] {
        const int index = tabs_->currentIndex();
        if (index != -1)
            refilter(index);
    });
    connect(send_, &QPushButton::clicked, this, &application_log::send);
    connect(save_, &QPushButton::clicked, this, &application_log::save);
    connect(clear_, &QPushButton::clicked, this, &application_log::clear);
    connect(tabs_, &QTabWidget::currentChanged, this, &application_log::refilter);
    refresh_timer_.start();

    // Made last, after the connections and widgets it relies on: adding the first tab makes it
    // current, and that already runs refilter(), which reads the filter field.
    tab_for(QCoreApplication::applicationName());
}

application_log::~application_log()
{
    uninstall();
}

// Takes effect once per process. any_installed is not set back by uninstall(), so neither a second
// log nor the same one can be installed afterwards.
void application_log::install()
{
    static bool any_installed = false;
    if (any_installed || installed_)
        return;
    any_installed = true;
    installed_ = true;

    // The shortcuts belong to the main window, or to the log window when there is none. The
    // application-wide context makes both key combinations work from whichever window of the
    // program is active.
    QWidget* shortcut_parent = qobject_cast<QWidget*>(parent());
    if (!shortcut_parent)
        shortcut_parent = window_.get();
    for (const Qt::Key key : { Qt::Key_L, Qt::Key_R }) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key), shortcut_parent);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, &application_log::open_log_window);
    }

    // The program's capture has been copying since its first line; the lines written before the
    // log existed are in it and show with the rest.
    capture_ = console_capture::program_capture();
    if (!capture_) {
        own_capture_ = std::make_unique<console_capture>();
        capture_ = own_capture_.get();
    }
    // While the window is hidden, text waits in the capture instead of in a tab, so the capture
    // gets the same limit as the tabs.
    capture_->text().set_limit(static_cast<std::size_t>(text_limit_));
}

// capture_ does not own what it points to, and it is cleared before own_capture_ is destroyed so
// that it cannot dangle; refresh() and console_dropped_bytes() test it for null. installed_ stays
// set, so the destructor goes through these steps again after an explicit call, which changes
// nothing more.
void application_log::uninstall()
{
    if (!installed_)
        return;
    // The program's capture outlives every component, so the streams may keep it: what is written
    // on the way out still never waits for a console that is not read.
    capture_ = nullptr;
    own_capture_.reset();
    window_->close();
    refresh_timer_.stop();
}

std::size_t application_log::console_dropped_bytes() const
{
    return capture_ ? capture_->console_dropped_bytes() : 0;
}

void application_log::open_log_window()
{
    if (window_->isVisible())
        window_->activateWindow();
    else
        window_->show();
}

void application_log::refresh()
{
    if (!window_->isVisible() || !capture_)
        return;
    const std::string waiting = capture_->text().take();
    const QString text = QString::fromUtf8(waiting.c_str());
    if (text.isEmpty())
        return;
    append(QCoreApplication::applicationName(), text);
}

// Stores the text unfiltered and adds just its filtered form to the view, which spares rebuilding
// the whole document on each arrival. Trimming touches the stored text only; lines dropped there
// may stay visible until the next refilter().
void application_log::append(const QString& category_name, const QString& text)
{
    category& record = tab_for(category_name);
    record.text += text;
    trim(record);

    // Log lines are plain text: a line that happens to look like markup must show as written.
    QTextCursor cursor(record.view->document());
    cursor.movePosition(QTextCursor::End);
    if (!record.view->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(filtered(text));
    // A view with the focus is taken as being read and keeps its position; otherwise it follows
    // the newest lines.
    if (!record.view->hasFocus())
        scroll_to_end(record.view);
}

// Finds the category or creates it together with its tab, so callers get a usable record for any
// name.
application_log::category& application_log::tab_for(const QString& name)
{
    auto found = categories_.find(name);
    if (found != categories_.end())
        return found.value();

    category& record = categories_[name];
    auto* view = new QTextEdit();
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->document()->setMaximumBlockCount(view_block_limit);
    record.name = name;
    // The view has to be in the record before addTab() is called: the first tab triggers
    // refilter() from inside that call, and it finds the category by its view.
    record.view = view;
    const int index = tabs_->addTab(view, name);
    category& added = categories_[name];
    added.tab_index = index;
    return added;
}

// The filter is plain text compared without regard to case, not a pattern language. Empty lines
// are kept: with the filter "USB", "usb ok\n\nnet down\n" becomes "usb ok\n\n\n", the last line
// feed coming from the empty piece after the final one.
QString application_log::filtered(const QString& text) const
{
    const QString pattern = filter_->text();
    if (pattern.isEmpty())
        return text;
    QString out;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            out += QLatin1Char('\n');
        } else if (part.contains(pattern, Qt::CaseInsensitive)) {
            out += part;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Returns a null string when no category has this view, which refilter() takes as nothing to do.
QString application_log::category_of_view(QWidget* view) const
{
    for (auto it = categories_.cbegin(); it != categories_.cend(); ++it) {
        if (it.value().view == view)
            return it.key();
    }
    return QString();
}

void application_log::refilter(int index)
{
    if (index < 0)
        return;
    // Look the category up by its view: a tab's text may have gained mnemonic ampersands.
    const QString name = category_of_view(tabs_->widget(index));
    if (name.isNull())
        return;
    // Starts again from the stored text, so lines hidden by an earlier filter come back when it is
    // changed or emptied.
    category& record = tab_for(name);
    record.view->setPlainText(filtered(record.text));
    scroll_to_end(record.view);
}

void application_log::trim(category& record)
{
    drop_oldest_lines(record.text, text_limit_);
}

// Applies at once to the capture and to the existing categories, not just to text yet to come. The
// value must not be negative, since the conversion to std::size_t would turn it into a huge limit.
void application_log::set_text_limit(int characters)
{
    text_limit_ = characters;
    if (capture_)
        capture_->text().set_limit(static_cast<std::size_t>(characters));
    for (auto& record : categories_)
        trim(record);
}

QString application_log::log_name() const
{
    return QCoreApplication::applicationName() + QStringLiteral("Log ")
        + QString::number(QDateTime::currentSecsSinceEpoch());
}

// Puts the program's own log first and the other categories after it, each under a line of 80
// dashes. The text is the stored one, so the filter does not shorten a report. tab_for() may
// create the program's category, which is why this method is not const.
QString application_log::report_text()
{
    const QString app = QCoreApplication::applicationName();
    QString report = QStringLiteral("Application: ") + app + QStringLiteral(" (")
        + QCoreApplication::applicationVersion() + QStringLiteral(")\n");
    report += QStringLiteral("Installed at: ") + QCoreApplication::applicationDirPath()
        + QLatin1Char('\n');
    report += QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::TextDate)
        + QLatin1Char('\n');
    report += QLatin1Char('\n');
    report += tab_for(app).text;
    for (auto it = categories_.cbegin(); it != categories_.cend(); ++it) {
        if (it.key() == app)
            continue;
        report += QStringLiteral("\n\n") + QString(80, QLatin1Char('-'))
            + QStringLiteral("\nApplication: ") + it.key() + QLatin1Char('\n') + it.value().text;
    }
    return report;
}

QString application_log::support_address()
{
    return QStringLiteral("support@orvantis.com");
}

QString application_log::mail_url()
{
    // Encoding keeps the log text from ending the body early: a raw "&" or "#" in it would be read
    // as part of the URL's structure, and line feeds have to be encoded as well.
    const QByteArray subject = QUrl::toPercentEncoding(log_name());
    const QByteArray body = QUrl::toPercentEncoding(report_text());
    // Both values go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, the percent signs of the encoded subject could be taken for markers when the
    // body is filled in.
    return QStringLiteral("mailto:") + support_address()
        + QStringLiteral("?subject=%1&body=%2")
              .arg(QString::fromLatin1(subject), QString::fromLatin1(body));
}

void application_log::send()
{
    QDesktopServices::openUrl(QUrl(mail_url(), QUrl::TolerantMode));
}

void application_log::save()
{
    save_to(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
        + log_name() + QStringLiteral(".log"));
}

// Returns true only after the text has been written and flushed; each failure shows its own
// message and returns false. Opening with WriteOnly empties a file that already exists at the
// path.
bool application_log::save_to(const QString& path)
{
    const QByteArray report = report_text().toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        message_box::warning(window_.get(), tr("Failed to save application logs"),
            tr("Can't save the application logs to\n%1\n\nYou might not have "
               "write permission or the disk might be full.")
                .arg(path),
            QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    const qint64 written = file.write(report);
    // write() returns -1 on an error, which is below the size as well and so ends up here; the
    // message then shows 0 bytes instead of -1.
    if (written < report.size()) {
        message_box::warning(window_.get(), tr("Failed to save application logs"),
            tr("Failed to write the complete application logs to\n%1\n\nCould "
               "only write %2/%3 bytes. The disk might be full.")
                .arg(path)
                .arg(qMax<qint64>(written, 0))
                .arg(report.size()),
            QMessageBox::Ok, QMessageBox::NoButton);
        file.close();
        return false;
    }
    // A write that only reached Qt's buffer is not saved yet: the flush is where a full disk
    // shows, and then the operator must not be told the logs were saved.
    if (!file.flush()) {
        qDebug("Failed to flush logfile QFile instance.");
        message_box::warning(window_.get(), tr("Failed to save application logs"),
            tr("Can't save the application logs to\n%1\n\nYou might not have "
               "write permission or the disk might be full.")
                .arg(path),
            QMessageBox::Ok, QMessageBox::NoButton);
        file.close();
        return false;
    }
    file.close();
    message_box::information(window_.get(), tr("Application logs saved"),
        tr("The application logs were saved to\n%1").arg(path), QMessageBox::Ok,
        QMessageBox::NoButton);
    return true;
}

// Empties the stored text and the views together, since a view cleared alone would fill again at
// the next refilter(). Categories and tabs stay, and text captured later is added as before.
void application_log::clear()
{
    if (message_box::question(window_.get(), tr("Clear application logs"),
            tr("Do you really want to clear the application logs?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    for (auto& record : categories_) {
        record.text.clear();
        record.view->clear();
    }
}

} // namespace ov
