#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Helper programs that end with the program, however it ends. A helper left behind by a crash,
// a kill or the end of a session runs on: ExifTool in its stay-open mode does not even end when
// its input closes, and a companion program would keep its endpoint taken from the next start.
// (Platform layer: on Linux the child asks, before it runs the helper, to be sent SIGTERM when
// the thread that started it ends; a child whose parent is already gone by then ends at once.)
namespace ov {

// A QProcess whose program ends with the thread that starts it. Start it from a thread that
// lives as long as the program is wanted: the GUI thread, or a component's own thread whose
// end is meant to end the program too.
class helper_process : public QProcess {
    Q_OBJECT

public:
    explicit helper_process(QObject* parent = nullptr);
    ~helper_process() override;

protected:
    void setupChildProcess() override;

private:
    qint64 starter = 0; // the program's own process id, taken when the child is set up
};

// Starts `program` (looked up on the search path unless it holds a '/') with `arguments`, the
// given descriptors as its standard input, output and error, and `environment`, from a thread
// that lives as long as the program does, so that the helper ends with the program whichever
// thread asked for it. The descriptors are left open. Answers the child's process id, or -1 with
// `error` saying why.
qint64 spawn_helper(const QString& program, const QStringList& arguments, int standard_input,
    int standard_output, int standard_error, QString& error,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace ov
