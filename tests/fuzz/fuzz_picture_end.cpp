// The whole-picture check of the masking program's results and the camera's pictures over
// arbitrary bytes, as the export and camera folders hold them: nothing may crash or read out of
// bounds, the answer is the same when asked twice, and a file is a copy of itself only when it
// is in a picture format the program reads.
#include "pipeline/tools/tool_result_account.h"

#include "fuzz_support.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    static QTemporaryDir dir;
    folder = dir.path();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = folder + QStringLiteral("/capt0000001.png");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            std::abort();
    }
    const bool whole = tool_result_account::whole_picture(path);
    if (tool_result_account::whole_picture(path) != whole)
        std::abort();
    if (bytes.isEmpty() && whole)
        std::abort();
    const bool picture = bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8");
    const QFileInfo info(path);
    if (tool_result_account::copy_of_any(info, { info }) != picture)
        std::abort();
    return 0;
}
