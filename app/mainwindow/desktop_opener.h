#pragma once

#include <QtCore/QUrl>

#include <functional>

// Hands folders and web pages to the desktop (file browser, web browser). Tests put their own
// opener in its place, so that nothing is opened on the machine that runs them.
namespace desktop_opener {

bool open_url(const QUrl& url);

// An empty function restores the desktop's own opener.
void set_test_opener(std::function<bool(const QUrl&)> opener);

} // namespace desktop_opener
