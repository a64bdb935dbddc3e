#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <optional>

// Finds the serial line of the Enttec Open DMX USB interface: the first listed port with the
// interface's USB ids (an FTDI converter). A port given by path is taken as it is instead, for
// lines that carry no USB ids and are not listed (a pty standing in for the interface).
class enttec_port_finder {
public:
    static constexpr quint16 vendor_id = 0x0403;
    static constexpr quint16 product_id = 0x6001;

    // What a listed port tells about its USB ids.
    struct usb_ids {
        bool has_vendor_id = false;
        quint16 vendor_id = 0;
        bool has_product_id = false;
        quint16 product_id = 0;
    };

    struct port {
        QString system_location;
        // Another program holds it; only known of listed ports.
        bool busy = false;
    };

    explicit enttec_port_finder(const QString& port_path = QString());

    std::optional<port> find() const;
    // Whether any port might be the interface: the given path, or any port listed at all.
    bool any_port() const;
    const QString& port_path() const { return port_path_; }

    // The index of the first port with the interface's ids, or -1.
    static int first_match(const QVector<usb_ids>& ports);

private:
    QString port_path_;
};
