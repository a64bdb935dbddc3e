#pragma once

// What the fuzz targets share: one application object for the whole run, a message handler
// that keeps the run quiet (a fatal message still ends it, as it would end the program), and a
// reader that takes a fuzz input apart into the operations of a script.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>

namespace fuzz_support {

inline void quiet_handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Fatal: %s\n", qUtf8Printable(text));
        std::abort();
    }
}

// Standard output of the serial drivers and standard error of the Modbus client go nowhere;
// the fuzzer's own reports use the C streams.
class null_buffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
};

// Creates the application object on the first call and silences the log.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* created = new QCoreApplication(argc, argv);
        qInstallMessageHandler(&quiet_handler);
        static null_buffer sink;
        std::cout.rdbuf(&sink);
        std::cerr.rdbuf(&sink);
        return created;
    }();
    return *app;
}

// What the objects of one input left behind for the event loop (deferred deletes of timers and
// sockets, queued calls) is done before the next input, so that nothing piles up over a run.
inline void settle_events()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes a fuzz input apart from the front; once it is used up every read gives zeros.
class input {
public:
    input(const uint8_t* data, size_t size)
        : data_(data)
        , size_(size)
    {
    }

    bool empty() const { return pos_ >= size_; }
    size_t left() const { return size_ - pos_; }

    uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16()
    {
        const uint16_t high = u8();
        return uint16_t((high << 8) | u8());
    }
    uint32_t u32()
    {
        const uint32_t high = u16();
        return (high << 16) | u16();
    }
    // Up to `count` bytes (fewer at the end of the input).
    QByteArray bytes(size_t count)
    {
        const size_t n = count < left() ? count : left();
        const QByteArray result(reinterpret_cast<const char*>(data_ + pos_), int(n));
        pos_ += n;
        return result;
    }
    QByteArray rest() { return bytes(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz_support
