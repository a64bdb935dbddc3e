#pragma once

#include "sim/companion/tool_behaviour.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

#include <functional>

namespace sim {

// The background-removal programs: the masking tool (Dolmarin) and the chroma-keying tool
// (Fendrake). They show one photo (with its mask photo), keep a brush, and in automatic mode
// take every image that newly appears in the photo's folder, free it from its background,
// save the result as PNG with transparency into the export location and report
// "ActionDone" {"Name": "ImageSaved"}.
//
// Commands: SetPath {Name: ExportLocation, Value}; LoadFiles {Photo, Mask}; LoadBrush
// {Filename} (a PNG whose "Description" text is hexadecimal, else false); SaveBrush {} (writes the
// brush beside the current photo as <photo>.brush); DoAction {Name: ActivateWindow | EnableAutoMode
// | DisableAutoMode | RefreshNewcomer | Save}; Query {Value: IsBusy} (answered by companion_tool).
// Replies are bools: true when the tool could do what was asked.
class masking_tool : public tool_behaviour {
    Q_OBJECT

public:
    enum class method { masking, chroma_key };

    // `pairs`: the masking tool's two-pictures-per-position mode; newcomers are taken two at a
    // time, the second being the mask photo of the first.
    masking_tool(method kind, bool pairs, QObject* parent = nullptr);

    bool handle(const QString& command, const QVariantMap& arguments, QVariant& reply) override;
    bool busy() const override;
    QString status() const override;

    // Processes the current photo (with its mask photo) as if the operator pressed save; the
    // newcomers of the automatic mode keep their own pairs.
    bool save_current();

    // Faults of the results, counted from 1 in the order the tool finishes its work: the
    // `skipped` one is not written (as into a folder that refused it for a moment) and not
    // reported; the `truncated` one is written cut to half its bytes (as onto a disk that ran
    // full) and reported as saved all the same. 0: none.
    void set_result_faults(int skipped, int truncated)
    {
        skip_result = skipped;
        truncate_result = truncated;
    }

    // Each result is named after the order the tool finishes it in (cut_0001.png, ...), not
    // after its photo, as a program that keeps no names does.
    void set_numbered_results(bool on) { numbered_results = on; }
    // An empty file is no newcomer yet (a program that waits for a picture being written): the
    // automatic mode takes it up only once it holds bytes. A photo waits for such a mask.
    void set_skip_empty_newcomers(bool on) { skip_empty = on; }
    // Every result of the photo of this file name is written cut to half its bytes and reported
    // as saved, as by a program that cannot read the picture whole.
    void set_truncated_photo(const QString& file_name) { truncate_photo = file_name; }
    // Each result's modification time is set to its photo's plus `seconds`, cut to whole
    // seconds, as by a program that stamps its results with the capture time.
    void set_result_time(int seconds)
    {
        stamp_results = true;
        result_offset_s = seconds;
    }
    // A result is written in two parts: the first half of its bytes, then, `milliseconds` later
    // and once the file `gate` exists (when one is given), the rest; it is reported saved only
    // then. Only the `nth` result in the order the tool finishes them is written so (0: every
    // one). Meanwhile the tool is not busy unless more work waits: it writes in the background,
    // its save answered long before.
    void set_slow_write(int milliseconds, int nth, const QString& gate)
    {
        write_ms = milliseconds;
        slow_write_result = nth;
        write_gate = gate;
    }

private:
    // The number of the next numbered result: after the highest in the export folder.
    int next_cut_number() const;
    void scan();
    void process_next();
    // `cut`: the result is cut to half its bytes; `slow`: it is written in two parts (see
    // set_slow_write). `done` runs once the writing has ended, with whether a result was written.
    void write_result(const QString& photo, const QString& mask, bool cut, bool slow,
        const std::function<void(bool written)>& done);
    // The second part of a slow write, once its time has come and its gate is there.
    void finish_write(const QString& target, const QByteArray& rest, const QString& photo,
        const QDeadlineTimer& due, const std::function<void(bool written)>& done);
    // The result is whole: its time set (set_result_time) and its writing recorded.
    void written(const QString& target, const QString& photo);
    // What lies in the watched folder now is not new; the record notes it, with the command that
    // made it so.
    void take_as_old(const QString& because);
    QString watched_folder() const;

    method kind;
    bool pairs;
    bool skip_empty = false;
    QString export_location;
    QString photo;
    QString mask;
    QString brush;
    bool auto_mode = false;
    QSet<QString> known;
    // A photo and its mask photo (empty for the tools that take one picture), in turn.
    struct work {
        QString photo;
        QString mask;
    };
    QList<work> waiting;
    // In pairs: the newcomer whose mask photo has not come yet.
    QString newcomer_photo;
    bool working = false;
    // The result under way is being written in the background.
    bool writing = false;
    QTimer watch;
    int finished = 0;
    int skip_result = 0;
    int truncate_result = 0;
    bool numbered_results = false;
    QString truncate_photo;
    bool stamp_results = false;
    int result_offset_s = 0;
    int write_ms = -1;
    int slow_write_result = 0;
    QString write_gate;
};

} // namespace sim
