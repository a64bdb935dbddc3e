#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The end of one shot as it was planned, kept in the workspace as ".finalisation-journal" from
// before the first picture moves until the shot is queued for upload and recorded. A program
// that dies on the way (a crash, a kill, a power loss) or a finalisation cut short by a full disk
// or a folder it may not write finds it at the next start or Finalize and completes the same
// plan: every picture goes to the name planned for it, so none is numbered again and none
// replaces a picture this shot already finalised, and the shot's uploads and its record are
// done once more at most, never skipped.
//
// Plain data with its file; GUI thread.
class finalisation_journal {
public:
    enum class stage {
        // The moves are planned; some may not have happened yet.
        moving = 0,
        // Every planned move was tried and the pictures have their metadata.
        moved = 1,
        // The upload packages are queued.
        queued = 2,
        // The shot is recorded in the project database; the journal goes next.
        recorded = 3,
    };

    struct move {
        QString from;
        QString to;
        // A picture gets the shot's metadata; a brush file or video does not.
        bool picture = false;
    };

    QString project;
    QString product_id;
    QString label;
    // The shot's name as the duplicate check records it; empty when none is recorded.
    QString shot_name;
    // The metadata the pictures get (tag name to value, UTF-8).
    std::map<std::string, std::string> tags;
    stage at = stage::moving;
    std::vector<move> moves;

    // The journal's path in a workspace.
    static QString path_in(const QString& workspace);
    // The journal of the workspace; nothing when there is none. A journal that cannot be read
    // is set aside as ".finalisation-journal.damaged" with a warning and counts as none.
    static std::optional<finalisation_journal> load(const QString& workspace);
    // Written whole or not at all (ov::durable_file); false with the reason in the log.
    bool save(const QString& workspace) const;
    static bool remove(const QString& workspace);

    // How many moves of the plan end in `folder`, pictures and others apart: the numbers after
    // which a later finalisation of the same product goes on.
    int pictures_into(const QString& folder) const;
    int others_into(const QString& folder) const;

    // Tests stop the program at a named step of a shot's end (a kill at a chosen moment); the
    // program itself never sets a hook. Steps: "planned", "moved <n>" after the n-th move,
    // "metadata", "queued <n>" after the n-th package, "queued", "recorded", "removed".
    static void set_step_hook(std::function<void(const QString&)> hook);
    static void step(const QString& name);
};
