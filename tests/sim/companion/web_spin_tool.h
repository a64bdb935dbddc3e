#pragma once

#include "sim/companion/tool_behaviour.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace sim {

// The web-spin exporter (360 Korvelle): collects input images, an optional interior panorama
// and settings-packet data, and on "Export" writes a web-spin presentation into
// <ExportLocation>/<OutputFolder>/: the frames under "images/" (scaled to the packet's output
// size when one was given), "preview/" (the preview size, when given), the panorama, a
// "config.json" and an "index.html". When it is done it reports "ActionDone" {"Name": "Export"}.
//
// Commands: DoAction {Name: Reset}; SetPath {Name: ExportLocation | OutputFolder, Value};
// LoadFiles {Files: [folders or files]} or {InteriorPanorama: file}; DoAction {Name:
// SetSPBData, JSON}; DoAction {Name: Export, VLayers}. Replies are bools; an export that
// cannot start (no export location, no images) answers false and reports nothing.
class web_spin_tool : public tool_behaviour {
    Q_OBJECT

public:
    using tool_behaviour::tool_behaviour;

    bool handle(const QString& command, const QVariantMap& arguments, QVariant& reply) override;
    bool busy() const override { return exporting; }
    QString status() const override;

    // An export, once begun, is answered but never finishes nor reports: the program stays busy
    // with it for good, as one stuck in its export.
    void set_endless_export(bool on) { endless = on; }
    // An export writes only its first `frames` frames and then stands still, busy, as a program
    // ended in the middle of it would have left it: no config, no index, no report. Negative: the
    // whole export.
    void set_stop_after_frames(int frames) { stop_after_frames = frames; }
    // An export writes nothing (a folder it cannot write, a full disk) and is reported made all
    // the same.
    void set_writes_nothing(bool on) { writes_nothing = on; }

private:
    bool start_export(int vertical_layers);
    bool write_export(const QStringList& images, int vertical_layers);
    QStringList input_images() const;

    QString export_location;
    QString output_folder;
    QStringList files;
    QString interior_panorama;
    QJsonObject packet;
    bool exporting = false;
    bool endless = false;
    int stop_after_frames = -1;
    bool writes_nothing = false;
};

} // namespace sim
