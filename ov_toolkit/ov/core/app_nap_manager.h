#pragma once

#include <QtCore/QString>

namespace ov {

// Holds up to two process activities that keep the system from napping or terminating the
// application while it watches folders and drives hardware on timers: a user-initiated one and
// a background one. Starting a held activity and stopping one that is not held change nothing,
// so calls need not be paired. The destructor leaves a held activity alone: stop it first.
class app_nap_manager {
public:
    app_nap_manager();
    ~app_nap_manager();

    app_nap_manager(const app_nap_manager&) = delete;
    app_nap_manager& operator=(const app_nap_manager&) = delete;

    void start_user(const QString& reason);
    void stop_user();
    void start_background(const QString& reason);
    void stop_background();

    bool user_active() const;
    bool background_active() const;

    // The activity options asked of the system, as the platform defines them: every option
    // except keeping the system from idle sleep, and the background bits only.
    static constexpr unsigned long long user_initiated_options = 0x00EFFFFFULL;
    static constexpr unsigned long long background_options = 0xFFULL;

private:
    struct private_record;
    private_record* d;
};

} // namespace ov
