#pragma once

#include <QtCore/QUrl>

#include <functional>

class QObject;

// Hands folders and web pages to the desktop (file browser, web browser). Tests put their own
// opener in its place, so that nothing is opened on the machine that runs them.
namespace desktop_opener {

bool open_url(const QUrl& url);

// The same, for callers that tell the operator when nothing could show the address: `failed`
// runs on the GUI thread, at once or once the desktop's launcher has given up, and only while
// `context` lives. A launcher that starts a browser which stays open never calls it.
void open_url(const QUrl& url, QObject* context, std::function<void()> failed);

// An empty function restores the desktop's own opener.
void set_test_opener(std::function<bool(const QUrl&)> opener);

// The platform's launcher, which reports a failure later through `failed` (on the GUI thread).
void launch(const QUrl& url, QObject* context, std::function<void()> failed);

} // namespace desktop_opener
