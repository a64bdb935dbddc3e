/*
 * Stands in for a serial device by having socat join two pseudo-terminals: the program under test
 * uses the host link, and this class reads the other end. start() only launches socat;
 * on_socat_output() waits for its notice that data is flowing, opens the box end and emits ready.
 * From then on on_bytes() cuts the stream into packets of fixed size. stop() undoes all of this,
 * and line_settings() inspects the host end separately.
 */
#include "sim/enttec/enttec_interface.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtSerialPort/QSerialPort>

#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

enttec_interface::enttec_interface(QObject* parent)
    : QObject(parent)
{
}

// Without this, socat and both links would outlive the object.
enttec_interface::~enttec_interface()
{
    stop();
}

// A true result means that the launch was requested; success or failure follows through ready or
// failed. It returns false while an earlier socat_ exists, so stop() has to come first.
bool enttec_interface::start(const QString& host_link)
{
    // The path is pasted into a socat address, where a comma would begin another option, so only
    // these characters are allowed.
    static const QRegularExpression safe_path(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (!safe_path.match(host_link).hasMatch() || socat_)
        return false;
    host_link_ = host_link;
    box_link_ = host_link + QStringLiteral(".box");
    // A link left behind by an earlier run would make socat refuse; only links are removed.
    for (const QString& path : { host_link_, box_link_ }) {
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    // A partial packet from an earlier run would shift every later packet boundary, and old output
    // could already contain the awaited notice.
    partial_.clear();
    socat_output_.clear();
    socat_ = new QProcess(this);
    connect(socat_, &QProcess::readyReadStandardError, this, &enttec_interface::on_socat_output);
    connect(socat_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit failed(QStringLiteral("socat cannot be started: ") + socat_->errorString());
    });
    // The doubled -d raises the log level so that socat prints the notice on_socat_output() waits
    // for. raw and echo=0 keep the terminals from altering bytes or sending them back.
    socat_->start(QStringLiteral("socat"),
        { QStringLiteral("-d"), QStringLiteral("-d"),
            QStringLiteral("pty,raw,echo=0,link=") + box_link_,
            QStringLiteral("pty,raw,echo=0,link=") + host_link_ });
    return true;
}

void enttec_interface::on_socat_output()
{
    // Output is accumulated because the notice may arrive split over several reads.
    socat_output_ += socat_->readAllStandardError();
    if (box_ || !socat_output_.contains("starting data transfer loop"))
        return;
    box_ = new QSerialPort(this);
    box_->setPortName(box_link_);
    if (!box_->open(QIODevice::ReadOnly)) {
        emit failed(QStringLiteral("cannot open %1: %2").arg(box_link_, box_->errorString()));
        delete box_;
        // Clearing the pointer keeps is_running() false and lets further socat output trigger
        // another attempt.
        box_ = nullptr;
        return;
    }
    connect(box_, &QSerialPort::readyRead, this, &enttec_interface::on_bytes);
    emit ready(host_link_);
}

void enttec_interface::on_bytes()
{
    // Data arrives in arbitrary pieces, so the remainder waits for the next call. With a packet
    // size of 4, ten bytes would give two packets and leave two bytes. No boundary marker is
    // sought: alignment rests on the first byte received.
    partial_ += box_->readAll();
    while (partial_.size() >= packet_size_) {
        const QByteArray packet = partial_.left(packet_size_);
        partial_.remove(0, packet_size_);
        packets_.append(packet);
        emit packet_received(packet);
    }
}

// Can be called repeatedly or before start(), since each part is skipped when absent. It may block
// for up to five seconds while socat exits.
void enttec_interface::stop()
{
    if (box_) {
        box_->close();
        delete box_;
        box_ = nullptr;
    }
    if (socat_) {
        // Disconnecting before the kill keeps the handlers from running during shutdown.
        socat_->disconnect(this);
        socat_->kill();
        socat_->waitForFinished(5000);
        delete socat_;
        socat_ = nullptr;
    }
    // A killed socat gets no chance to remove its links, so that is done here.
    for (const QString& path : { host_link_, box_link_ }) {
        if (!path.isEmpty() && QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
}

// Stays false while socat is still starting, because box_ is set only once its end is opened.
bool enttec_interface::is_running() const
{
    return box_ != nullptr;
}

namespace {

// A descriptor on the terminal at `path`, to be closed by the caller. A terminal in exclusive
// mode (QSerialPort puts the port it opens so) refuses a second open to anyone without
// CAP_SYS_ADMIN over the whole machine, root of a user namespace as well: a duplicate of a
// descriptor this process holds on it already (the program under test runs in it) serves then.
int open_terminal(const QByteArray& path)
{
    // O_NOCTTY keeps the terminal from becoming the controlling one, and O_NONBLOCK keeps the open
    // from waiting for a carrier.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 || errno != EBUSY)
        return fd;
    struct stat wanted { };
    if (::stat(path.constData(), &wanted) != 0)
        return -1;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
        bool number = false;
        const int held = entry.toInt(&number);
        struct stat found { };
        // stat() followed the link, so the device numbers identify the terminal whatever path it
        // was opened by. The duplicate can be closed without closing the original.
        if (number && ::fstat(held, &found) == 0 && S_ISCHR(found.st_mode)
            && found.st_rdev == wanted.st_rdev)
            return ::fcntl(held, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

} // namespace

// Reads what was configured on the host end; ok is set only if the query succeeded.
enttec_interface::line enttec_interface::line_settings() const
{
    line result;
    const int fd = open_terminal(QFile::encodeName(host_link_));
    if (fd < 0)
        return result;
    struct termios2 tio { };
    // termios2 holds speeds as plain numbers, so rates without a predefined constant, such as
    // 250000, can be read. An input speed of 0 means the same as the output speed.
    if (::ioctl(fd, TCGETS2, &tio) == 0) {
        result.ok = true;
        result.output_baud = tio.c_ospeed;
        result.input_baud = tio.c_ispeed ? tio.c_ispeed : tio.c_ospeed;
        result.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    }
    ::close(fd);
    return result;
}

// Byte 0 is the start code and the index of each later byte is its channel: 00 FF 00 80 gives
// "start code 0, 1=255 3=128".
QString enttec_interface::describe(const QByteArray& packet)
{
    QStringList lit;
    for (int channel = 1; channel < packet.size(); ++channel) {
        // Without the cast, a signed char would turn levels from 128 up negative and they would
        // pass for dark.
        const int level = quint8(packet.at(channel));
        if (level > 0)
            lit.append(QStringLiteral("%1=%2").arg(channel).arg(level));
    }
    const QString start
        = QStringLiteral("start code %1, ").arg(packet.isEmpty() ? 0 : quint8(packet.at(0)));
    return start + (lit.isEmpty() ? QStringLiteral("all dark") : lit.join(QLatin1Char(' ')));
}

} // namespace sim
