// The masking program's account of a shot, taken at each of its reports and once at every press
// of Finalize on the GUI thread: the camera and export folders listed, each result matched to its
// picture by name and checked whole by its last bytes (once per file as it stands). Side by side
// with the count of the export folder's files that it replaces (a listing alone), for shots of
// 24, 144 (two layers of 72), 500 and 2,000 positions, pairs of pictures each.
#include "pipeline/tools/tool_result_account.h"
#include "pipeline/workspace/file_copier.h"

#include "ov/widgets/application_log.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <map>
#include <memory>

namespace {

QByteArray encoded(const char* format, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A workspace whose camera folder holds the pairs of `positions` positions and whose export
// folder their results, named as the programs name them; made once per size.
class shot_folders {
public:
    explicit shot_folders(int positions)
        : positions(positions)
    {
        ok = root.isValid() && QDir().mkpath(root.filePath(QStringLiteral("TempCamera")))
            && QDir().mkpath(root.filePath(QStringLiteral("TempExtracted")));
        const QByteArray jpeg = encoded("JPG", 640, 480);
        const QByteArray png = encoded("PNG", 640, 480);
        for (int i = 1; ok && i <= 2 * positions; ++i) {
            const QString name = QStringLiteral("capt%1").arg(i, 7, 10, QLatin1Char('0'));
            ok = write(root.filePath(QStringLiteral("TempCamera/") + name + ".jpg"), jpeg)
                && (i % 2 == 0
                    || write(root.filePath(QStringLiteral("TempExtracted/") + name + ".png"), png));
        }
    }

    QTemporaryDir root;
    const int positions;
    bool ok = false;

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

shot_folders& folders(int positions)
{
    static std::map<int, std::unique_ptr<shot_folders>> made;
    std::unique_ptr<shot_folders>& set = made[positions];
    if (!set)
        set = std::make_unique<shot_folders>(positions);
    return *set;
}

file_copier& copier(const shot_folders& set)
{
    static ov::application_log log(nullptr);
    static file_copier instance(log);
    instance.set_workspace_dir(set.root.path());
    return instance;
}

// One look as a report takes it: the folders listed and matched anew; the results seen at an
// earlier look are not read again.
void account_of_the_shot(benchmark::State& state)
{
    shot_folders& set = folders(int(state.range(0)));
    file_copier& workspace = copier(set);
    int freed = 0;
    for (auto _ : state) {
        workspace.drop_results_look();
        freed = workspace.background_removal_results(2).freed();
    }
    if (!set.ok || freed != set.positions)
        state.SkipWithError("the account did not see every result");
    state.SetItemsProcessed(state.iterations() * set.positions);
}
BENCHMARK(account_of_the_shot)
    ->Arg(24)
    ->Arg(144)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A press of Finalize that files asks the account eight times in one turn of the event loop.
void account_of_a_press(benchmark::State& state)
{
    shot_folders& set = folders(int(state.range(0)));
    file_copier& workspace = copier(set);
    int freed = 0;
    for (auto _ : state) {
        workspace.drop_results_look();
        for (int ask = 0; ask < 8; ++ask)
            freed = workspace.background_removal_results(2).freed();
    }
    if (!set.ok || freed != set.positions)
        state.SkipWithError("the account did not see every result");
    state.SetItemsProcessed(state.iterations() * set.positions);
}
BENCHMARK(account_of_a_press)
    ->Arg(24)
    ->Arg(144)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The matching and the checks of the results alone, on listings made once, every file read (as
// at the first look after a restart).
void matching_and_checks(benchmark::State& state)
{
    shot_folders& set = folders(int(state.range(0)));
    file_copier& workspace = copier(set);
    QFileInfoList pictures = workspace.list_files(workspace.get_path(path_type::temp_camera), true);
    const QFileInfoList results
        = workspace.list_files(workspace.get_path(path_type::temp_extracted), true);
    int freed = 0;
    for (auto _ : state)
        freed = tool_result_account::look(pictures, results, 2).freed();
    if (!set.ok || freed != set.positions)
        state.SkipWithError("the account did not see every result");
    state.SetItemsProcessed(state.iterations() * set.positions);
}
BENCHMARK(matching_and_checks)
    ->Arg(24)
    ->Arg(144)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void count_of_the_export_folder(benchmark::State& state)
{
    shot_folders& set = folders(int(state.range(0)));
    file_copier& workspace = copier(set);
    int results = 0;
    for (auto _ : state)
        results = workspace.count_pictures(path_type::temp_extracted);
    if (!set.ok || results != set.positions)
        state.SkipWithError("the count did not see every result");
    state.SetItemsProcessed(state.iterations() * set.positions);
}
BENCHMARK(count_of_the_export_folder)
    ->Arg(24)
    ->Arg(144)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
