// The reader of the upload queue's ".item" state files over arbitrary bytes: the JSON parse,
// the members every package kind shares, and the queue's restore from a folder. Whatever is
// read back must hold together (paired file lists, a known state) and survive writing and
// reading again unchanged; a file the queue cannot read is set aside, never half taken.
#include "ov/upload/upload_package.h"
#include "ov/upload/upload_state_file.h"
#include "scripted_upload_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class probe_package : public ov::upload_package {
public:
    bool read(const QJsonObject& object) { return read_common_state(object); }
    QJsonObject written() const
    {
        QJsonObject object;
        write_common_state(object);
        return object;
    }
    bool same_as(const probe_package& other) const
    {
        return state == other.state && local_files == other.local_files
            && relative_files == other.relative_files && auto_clean_uuid == other.auto_clean_uuid
            && QJsonObject::fromVariantMap(userdata)
            == QJsonObject::fromVariantMap(other.userdata);
    }
    bool consistent() const
    {
        return local_files.size() == relative_files.size() && static_cast<int>(state) >= 0
            && static_cast<int>(state) <= 4;
    }

    void process() override { }
    void set_params(QVariantMap) override { }
    float get_progress() const override { return 0; }
    bool can_restart() const override { return false; }
    void restart() override { }
    QString get_error_string() const override { return {}; }
    bool can_resume() const override { return false; }
    void pause() override { }
    void resume() override { }
    bool save(const QString&, std::size_t) const override { return false; }
};

void silent(QtMsgType, const QMessageLogContext&, const QString&) { }

QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(silent);
    static QTemporaryDir dir;
    folder = dir.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));

    QJsonObject object;
    if (ov::upload_state_file::parse(bytes, object) == ov::upload_state_file::read_result::ok) {
        probe_package first;
        if (first.read(object)) {
            if (!first.consistent())
                std::abort();
            // Written and read again, through the text, it stays the same.
            QJsonObject again;
            const QByteArray text = QJsonDocument(first.written()).toJson();
            if (ov::upload_state_file::parse(text, again) != ov::upload_state_file::read_result::ok)
                std::abort();
            probe_package second;
            if (!second.read(again) || !second.same_as(first))
                std::abort();
        } else if (!first.consistent() || !first.get_local_files().isEmpty()) {
            std::abort(); // a refused file leaves the package untouched
        }
    }

    // The queue's restore of a folder holding this one file.
    const QString& dir = folder;
    const QString path = dir + QStringLiteral("/001-e40c292c.item");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    {
        scripted_upload_provider provider;
        provider.restore_state(dir);
        const int rows = provider.rowCount();
        const bool set_aside = QFile::exists(path + QStringLiteral(".damaged"));
        if (rows > 1 || (rows == 1 && set_aside))
            std::abort();
        if (rows == 1 && provider.get_pending().size() + provider.get_failed().size() != 1)
            std::abort();
    }
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir + QLatin1Char('/') + name);
    return 0;
}
