// The 360-degree camera's replies over arbitrary bytes: every reader either accepts the reply
// with what the connector needs, or refuses it with a reason; nothing throws or reads outside
// the input, and the options the connector would send are only ever wanted ones.
#include "cameras/theta/osc_protocol.h"
#include "cameras/theta/ricoh_theta_options.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    QString error;

    osc::state_reply state;
    if (osc::read_state(body, state, error) != error.isEmpty())
        std::abort();
    error.clear();

    osc::info_reply info;
    if (!osc::read_info(body, info, error) && error.isEmpty())
        std::abort();
    error.clear();

    QString id;
    if (osc::read_command_id(body, id, error) && id.isEmpty())
        std::abort();
    error.clear();

    osc::command_status status;
    if (osc::read_command_status(body, status, error)) {
        if (status.is_done() && status.file_url.isEmpty())
            std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    error.clear();

    QJsonObject current;
    if (osc::read_options(body, current, error)) {
        ricoh_theta::option_choice choice;
        choice.use_manual_exposure = size % 2 == 1;
        choice.use_manual_white_balance = size % 3 == 1;
        choice.model = QStringLiteral("Z1");
        const QJsonObject wanted = ricoh_theta::wanted_options(choice);
        const QJsonObject update = osc::options_needing_update(current, wanted);
        for (auto it = update.begin(); it != update.end(); ++it) {
            if (it.key().endsWith(QLatin1String("Support")) || !current.contains(it.key())
                || wanted.value(it.key()) != it.value())
                std::abort();
        }
        // What was just set reads back as up to date.
        QJsonObject after = current;
        for (auto it = update.begin(); it != update.end(); ++it)
            after.insert(it.key(), it.value());
        if (!osc::options_needing_update(after, wanted).isEmpty())
            std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
