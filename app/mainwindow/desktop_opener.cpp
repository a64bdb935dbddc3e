/*
 * Sends both open_url forms to a replaceable test function while one is set, otherwise to
 * QDesktopServices or launch().
 */
#include "mainwindow/desktop_opener.h"

#include <QtGui/QDesktopServices>

namespace desktop_opener {

namespace {

std::function<bool(const QUrl&)>& test_opener()
{
    // Built on first use, so it exists even for callers running during static initialisation;
    // empty means no override.
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

bool open_url(const QUrl& url)
{
    if (test_opener())
        return test_opener()(url);
    return QDesktopServices::openUrl(url);
}

void open_url(const QUrl& url, QObject* context, std::function<void()> failed)
{
    if (test_opener()) {
        if (!test_opener()(url))
            failed();
        return;
    }
    launch(url, context, std::move(failed));
}

void set_test_opener(std::function<bool(const QUrl&)> opener)
{
    test_opener() = std::move(opener);
}

} // namespace desktop_opener
