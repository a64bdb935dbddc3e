#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Walks the body of a preset file (everything after its 7 header bytes) before Qt's stream
// readers see it. Qt takes variant types, container counts and nesting depth from the bytes as
// they come, and some inputs then end the process: a type whose value cannot be loaded or
// stored again, a count that makes the reader reserve far more memory than the file could
// fill, maps nested until the stack runs out. The walk admits only what the settings store and
// the component records really hold, counts that the bytes left can satisfy and a shallow
// nesting, so that Qt's readers only ever meet such bodies.
//
// The walk mirrors Qt's data-stream encoding of format version 17 in big-endian byte order with
// doubles in double precision, the format of every preset file.
class preset_body_check {
public:
    // Containers inside one part of the preset (the settings map, a light scene, a component
    // map) may hold containers this many levels deep; the part's own map is level 1.
    static constexpr int max_depth = 4;
    // A preset holds a few kilobytes; more than this after the header is no preset, and is not
    // read into memory to find out.
    static constexpr qint64 max_size = 16 * 1024 * 1024;

    struct result {
        bool ok = false;
        // What is wrong, for the log; empty when ok.
        QString fault;
    };

    // `version` is the preset's format version (unsigned byte); the upload map belongs to the
    // body from version 2 on.
    static result check(const QByteArray& body, quint8 version);
};
