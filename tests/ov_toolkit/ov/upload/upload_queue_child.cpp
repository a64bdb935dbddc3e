// Holds an upload queue in a state folder and changes it without pause until it is killed:
// queues packages, starts, sends, finishes, fails, restarts and removes them, each step a
// random choice. Used by tst_upload_kill, which kills it at random moments.
//   upload_queue_child <state folder> <seed> <first package number>
// Every step is announced on standard output before it is taken, "begin <n> <action> <id>",
// and confirmed after the queue has written what it changed, "end <n>". The child starts by
// restoring what the folder holds.

#include "scripted_upload_package.h"
#include "scripted_upload_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

#include <cstdio>
#include <memory>
#include <random>

namespace {

class queue_driver : public QObject {
    Q_OBJECT

public:
    queue_driver(scripted_upload_provider& queue, unsigned seed, int first_number)
        : provider(queue)
        , random(seed)
        , next_number(first_number)
    {
    }

public slots:
    void step()
    {
        if (step_number > 0)
            say(QStringLiteral("end %1").arg(step_number));
        ++step_number;
        act();
        // Posted after everything the step made the package post to the queue, so the next
        // step (and the "end" line) comes after the queue's own bookkeeping.
        QMetaObject::invokeMethod(this, "step", Qt::QueuedConnection);
    }

private:
    void say(const QString& line)
    {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    }

    void begin(const char* action, const QString& id)
    {
        say(QStringLiteral("begin %1 %2 %3").arg(step_number).arg(QLatin1String(action), id));
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    void act()
    {
        const auto& pending = provider.get_pending();
        const auto& failed = provider.get_failed();
        const int choice = pick(100);
        if (choice < 25 && pending.size() + failed.size() < 24) {
            const QString id = QStringLiteral("pkg-%1").arg(next_number++, 6, 10, QLatin1Char('0'));
            auto package = std::make_shared<scripted_upload_package>(id);
            const int files = 1 + pick(4);
            for (int i = 0; i < files; ++i)
                package->add_entry(QStringLiteral("virtual:%1/%2.jpg").arg(id).arg(i),
                    QStringLiteral("%1.jpg").arg(i));
            begin("queue", id);
            provider.enqueue_package(package);
            return;
        }
        if (choice < 70 && !pending.empty()) {
            auto front = std::static_pointer_cast<scripted_upload_package>(pending.front());
            if (!provider.front_started()) {
                begin("start", front->get_id());
                provider.tick();
            } else if (pick(8) == 0) {
                begin("fail", front->get_id());
                front->fail(QStringLiteral("failed on purpose"));
            } else if (front->done_count + front->failed_count + 1
                < front->get_local_files().size()) {
                begin("send", front->get_id());
                front->send_file(true);
            } else {
                begin("finish", front->get_id());
                front->send_file(true);
            }
            return;
        }
        if (choice < 85 && !failed.empty()) {
            const auto package = failed[std::size_t(pick(int(failed.size())))];
            begin("restart", package->get_id());
            provider.restart_package(row_of(package.get()));
            return;
        }
        if (choice < 95 && !provider.get_packages().empty()) {
            const auto& packages = provider.get_packages();
            const auto package = packages[std::size_t(pick(int(packages.size())))];
            if (package->get_state() == ov::upload_package_state::uploading)
                return;
            begin("remove", package->get_id());
            provider.remove_package(row_of(package.get()));
        }
    }

    std::size_t row_of(const ov::upload_package* package) const
    {
        const auto& packages = provider.get_packages();
        for (std::size_t i = 0; i < packages.size(); ++i) {
            if (packages[i].get() == package)
                return i;
        }
        return packages.size();
    }

    scripted_upload_provider& provider;
    std::mt19937 random;
    int next_number;
    int step_number = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: upload_queue_child <state folder> <seed> <first number>\n");
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    scripted_upload_provider provider;
    provider.set_tick_interval(24 * 3600 * 1000);
    provider.restore_state(QString::fromLocal8Bit(argv[1]));
    provider.enable();
    queue_driver driver(provider, unsigned(std::strtoul(argv[2], nullptr, 10)),
        int(std::strtol(argv[3], nullptr, 10)));
    QMetaObject::invokeMethod(&driver, "step", Qt::QueuedConnection);
    return app.exec();
}

#include "upload_queue_child.moc"
