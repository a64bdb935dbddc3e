#pragma once

#include "sim/companion/tool_behaviour.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>

namespace sim {

// The crop-and-resize program (Vasquill): keeps a task queue. "Enqueue" with the shot
// parameters {source_path, image_source, project, product_id, label, metadata} answers true
// when the task was queued (all six keys of the right kinds, the folder exists), false
// otherwise. Each task crops every image of its folder to the object (the area that differs
// from the corner colour, or is not transparent) and fits it into max_size pixels, written as
// <output root>/<project>/<product_id>/<kind of images>/<name>.<jpg|png>; videos are copied.
// Also answers Query {Value: QueueLength}.
class crop_resize_tool : public tool_behaviour {
    Q_OBJECT

public:
    crop_resize_tool(const QString& output_root, int max_size, QObject* parent = nullptr);

    bool handle(const QString& command, const QVariantMap& arguments, QVariant& reply) override;
    bool busy() const override { return working || !tasks.isEmpty(); }
    QString status() const override;

    // The folder name for an image_source code.
    static QString kind_name(int image_source);

private:
    static bool valid_task(const QVariantMap& task);
    void run_next();
    bool process(const QVariantMap& task);

    QString output_root;
    int max_size;
    QList<QVariantMap> tasks;
    bool working = false;
};

} // namespace sim
