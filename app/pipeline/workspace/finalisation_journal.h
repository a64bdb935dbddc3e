#pragma once

#include "pipeline/workspace/file_operations.h"

#include <QtCore/QCoreApplication>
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
// The plan holds every move of the shot, of every kind, and is on the disk before the first one.
// Each move names the very file it moves (device, inode, size and time), because the cameras
// reuse their file names at every shot: a later shot's picture of the same name is never taken
// for this shot's.
//
// Plain data with its file; any one thread at a time.
class finalisation_journal {
    Q_DECLARE_TR_FUNCTIONS(finalisation_journal)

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
        // A whole folder (the web-spin export, the panorama tiles) rather than one file.
        bool folder = false;
        // What was at `from` when the move was planned: only that same file is ever moved.
        file_identity source;
        // What was at `to` then (a picture of an earlier shot of the product), which the move
        // replaces; invalid when the name was free. Nothing else at `to` is ever replaced.
        file_identity replaced;
        // The picture has not got the shot's metadata yet.
        bool needs_metadata = false;
        // The file at `to`, as it is now, is in a package the upload queue took: it is not sent
        // again unless it changes (its metadata written later).
        bool uploaded = false;
    };

    // Why a journal cannot be followed: in English for the log, and in the operator's language
    // for the box that tells of it.
    struct reason {
        QString logged;
        QString shown;
        bool empty() const { return logged.isEmpty(); }
    };
    // A reason from a text marked with QT_TRANSLATE_NOOP("finalisation_journal", ...), its place
    // markers filled with `arguments` (at most two) in both forms.
    static reason reason_of(const char* text, const QStringList& arguments = {});

    // Why a journal was not taken as a plan (`problem` for the log, `shown` for the operator),
    // and where it was set aside; the shot it was finalising, as far as the journal still tells
    // it (empty when it does not).
    struct damage {
        QString problem;
        QString shown;
        QString aside;
        QString project;
        QString product_id;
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
    // The kinds of results (packet types or views) whose packages the upload queue already took,
    // while others are still to be queued.
    QStringList queued;
    // The upload group of the shot's packages (the id of its clean-up record, which every
    // package carries), chosen and saved before the first package is queued, so that a queue
    // restored after a kill tells which of this shot's packages it already holds. Empty until
    // then.
    QString uploads;

    // The journal's path in a workspace.
    static QString path_in(const QString& workspace);
    // The journal of the workspace; nothing when there is none. A journal that cannot be read is
    // set aside as ".finalisation-journal.damaged" with a warning and counts as none; `found`
    // then says why and where it went.
    static std::optional<finalisation_journal> load(
        const QString& workspace, damage* found = nullptr);
    // Sets the workspace's journal aside as damaged (a plan that reads well but cannot be
    // followed), with a warning; false when it could not be moved.
    static bool set_aside(const QString& workspace, const reason& why, damage* found);
    // Written whole or not at all (ov::durable_file); false with the system's cause in `error`
    // ("No space left on device"), and the step that failed with it in the log.
    bool save(const QString& workspace, QString* error = nullptr) const;
    static bool remove(const QString& workspace);

    // How many moves of the plan end in `folder`, pictures and others apart: the numbers after
    // which a later finalisation of the same product goes on.
    int pictures_into(const QString& folder) const;
    int others_into(const QString& folder) const;
    // Pictures of the plan that still lack the shot's metadata.
    int pictures_without_metadata() const;

    // Tests stop the program at a named step of a shot's end (a kill at a chosen moment); the
    // program itself never sets a hook. Steps: "planned", "moved <n>" after the n-th move,
    // "tagged <n>" after the metadata of the n-th picture of a batch, "metadata", "moved" once
    // Finalize has saved the journal after the metadata, "uploads planned" once the upload group
    // is saved, "queued <n>" when the queue has taken the n-th package and "noted <n>" when the
    // journal says so, "queued", "recorded", "removed". The hook may be called on a worker
    // thread.
    static void set_step_hook(std::function<void(const QString&)> hook);
    static void step(const QString& name);
};
