#include "ov/upload/s3/aws_api.h"

#include <QtCore/QThread>

#include <atomic>
#include <mutex>

namespace ov {

namespace {

std::mutex api_mutex;
std::shared_ptr<QThread> api_thread;
std::atomic<int> api_level { static_cast<int>(aws_api::log_level::warn) };

void stop_thread(QThread* thread)
{
    thread->quit();
    // The last client may go on any thread but the request thread itself: no client lives
    // there.
    if (QThread::currentThread() != thread)
        thread->wait();
    delete thread;
}

} // namespace

void aws_api::init(const options& options)
{
    std::lock_guard<std::mutex> lock(api_mutex);
    api_level = static_cast<int>(options.level);
    if (api_thread)
        return;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("aws requests"));
    thread->start();
    api_thread.reset(thread, stop_thread);
}

void aws_api::shutdown(const options&)
{
    std::shared_ptr<QThread> thread;
    {
        std::lock_guard<std::mutex> lock(api_mutex);
        thread.swap(api_thread);
    }
    // Stops here unless a client still holds it.
}

bool aws_api::is_initialized()
{
    std::lock_guard<std::mutex> lock(api_mutex);
    return static_cast<bool>(api_thread);
}

bool aws_api::logs(log_level level)
{
    const int current = api_level;
    return current != static_cast<int>(log_level::off) && static_cast<int>(level) <= current;
}

std::shared_ptr<QThread> aws_api::io_thread()
{
    std::lock_guard<std::mutex> lock(api_mutex);
    return api_thread;
}

} // namespace ov
