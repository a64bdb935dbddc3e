// The carousel model checked with libmodbus's own client, so that the driver's tests stand on a
// model whose behaviour is known independently of our Modbus client.
#include "sim/modbus/carousel_model.h"
#include "support/event_wait.h"

#include <modbus.h>

#include <QtTest/QtTest>

#include <cerrno>

class tst_brandmoor_carousel_sim : public QObject {
    Q_OBJECT

    struct client {
        modbus_t* context;
        explicit client(std::uint16_t port)
            : context(modbus_new_tcp("127.0.0.1", port))
        {
        }
        ~client()
        {
            modbus_close(context);
            modbus_free(context);
        }
        bool coil(int address)
        {
            std::uint8_t bit = 0;
            return modbus_read_bits(context, address, 1, &bit) == 1 && bit;
        }
        int reg(int address)
        {
            std::uint16_t value = 0;
            return modbus_read_registers(context, address, 1, &value) == 1 ? value : -1;
        }
        void pulse(int coil)
        {
            QCOMPARE(modbus_write_bit(context, coil, 1), 1);
            QCOMPARE(modbus_write_bit(context, coil, 0), 1);
        }
    };

private slots:
    void absolute_move_turns_and_ends_at_its_target()
    {
        sim::carousel_model model;
        model.set_degrees_per_second(3600);
        model.set_min_motion_ms(300);
        QVERIFY(model.start());
        client c(model.port());
        QCOMPARE(modbus_connect(c.context), 0);
        QCOMPARE(modbus_write_register(c.context, 402, 100), 1);
        QCOMPARE(modbus_write_bit(c.context, 6, 1), 1);
        QCOMPARE(modbus_write_register(c.context, 403, 900), 1);
        c.pulse(7);
        QVERIFY(c.coil(18));
        QTRY_VERIFY_WITH_TIMEOUT(!c.coil(18), test_support::event_wait_ms());
        QCOMPARE(c.reg(400), 900);
    }

    void zero_is_taken_once_the_table_is_at_rest()
    {
        sim::carousel_model model;
        model.set_degrees_per_second(3600);
        model.set_min_motion_ms(300);
        QVERIFY(model.start());
        client c(model.port());
        QCOMPARE(modbus_connect(c.context), 0);
        QCOMPARE(modbus_write_register(c.context, 407, 450), 1);
        c.pulse(10);
        c.pulse(1);
        QVERIFY(c.coil(18));
        QTRY_VERIFY_WITH_TIMEOUT(!c.coil(18), test_support::event_wait_ms());
        QCOMPARE(c.reg(400), 0);
        c.pulse(1);
        QCOMPARE(c.reg(400), 0);
    }

    void continuous_shooting_fires_at_the_register_angles()
    {
        sim::carousel_model model;
        model.set_degrees_per_second(3600);
        model.set_min_motion_ms(300);
        QVERIFY(model.start());
        client c(model.port());
        QCOMPARE(modbus_connect(c.context), 0);
        const std::uint16_t angles[] = { 0, 1200, 2400 };
        QCOMPARE(modbus_write_registers(c.context, 0, 3, angles), 3);
        QCOMPARE(modbus_write_register(c.context, 409, 3600), 1);
        QCOMPARE(modbus_write_register(c.context, 408, 100), 1);
        c.pulse(12);
        QVERIFY2(model.fired_angles().empty(), "shooting needs its enable coil");
        QTRY_VERIFY_WITH_TIMEOUT(!c.coil(18), test_support::event_wait_ms());
        QCOMPARE(modbus_write_bit(c.context, 21, 1), 1);
        c.pulse(12);
        QTRY_VERIFY_WITH_TIMEOUT(!c.coil(18), test_support::event_wait_ms());
        QCOMPARE(model.fired_angles(), (std::vector<std::uint16_t> { 0, 1200, 2400 }));
        QVERIFY(c.coil(23));
    }

    void faults_reach_a_libmodbus_client()
    {
        sim::carousel_model model;
        QVERIFY(model.start());
        client c(model.port());
        QCOMPARE(modbus_connect(c.context), 0);
        std::uint16_t value = 0;
        QCOMPARE(modbus_read_registers(c.context, 500, 1, &value), -1);
        QCOMPARE(errno, int(EMBXILADD));

        model.answer_with_exception(
            MODBUS_FC_READ_COILS, 18, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY, 1);
        std::uint8_t bit = 0;
        QCOMPARE(modbus_read_bits(c.context, 18, 1, &bit), -1);
        QCOMPARE(errno, int(EMBXSBUSY));
        QCOMPARE(modbus_read_bits(c.context, 18, 1, &bit), 1);

        model.delay_replies(MODBUS_FC_READ_HOLDING_REGISTERS, 400, 800);
        modbus_set_response_timeout(c.context, 0, 200000);
        QCOMPARE(modbus_read_registers(c.context, 400, 1, &value), -1);
        QCOMPARE(errno, ETIMEDOUT);
        QTRY_COMPARE_WITH_TIMEOUT(model.delayed_replies_sent(), 1, test_support::event_wait_ms());
    }

    void a_dropped_client_can_connect_again()
    {
        sim::carousel_model model;
        QVERIFY(model.start());
        client first(model.port());
        QCOMPARE(modbus_connect(first.context), 0);
        QTRY_COMPARE_WITH_TIMEOUT(model.connections_accepted(), 1, test_support::event_wait_ms());
        model.drop_connection();
        client second(model.port());
        QCOMPARE(modbus_connect(second.context), 0);
        QCOMPARE(second.reg(400), 0);
        QCOMPARE(model.connections_accepted(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_brandmoor_carousel_sim)
#include "tst_brandmoor_carousel_sim.moc"
