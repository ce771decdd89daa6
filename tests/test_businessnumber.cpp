/*
 * Runs BusinessNumberIsValid over a table of numbers, each row stating the weighted digit sum that
 * decides its result.
 */
#include <QtTest>

#include "common/businessnumber.h"

class BusinessNumberTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void checksum_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        // Sums divisible by 10 (valid before and after April 2023).
        QTest::newRow("10000009 sum 10") << "10000009" << true;
        QTest::newRow("12345676 sum 40") << "12345676" << true;
        // With weights 1, 2, 1, 2, 1, 2, 4, 1 the seventh digit gives 7 * 4 = 28, whose digits add
        // up to 10. That 10 may also count as 1 more, so 39 passes as 40.
        QTest::newRow("12345675 sum 39, seventh digit 7") << "12345675" << true;
        QTest::newRow("00000000 sum 0") << "00000000" << true;
        // Sums divisible by 5 only: valid since April 2023.
        QTest::newRow("10000004 sum 5") << "10000004" << true;
        QTest::newRow("55555555 sum 25") << "55555555" << true;
        QTest::newRow("12345671 sum 35") << "12345671" << true;
        QTest::newRow("12345670 sum 34, seventh digit 7") << "12345670" << true;
        // Neither sum nor sum + 1 fits.
        QTest::newRow("12345678 sum 42") << "12345678" << false;
        // Here 39 + 1 would fit too, but the extra 1 is granted for a seventh digit of 7 alone.
        QTest::newRow("87654321 sum 39, seventh digit 2") << "87654321" << false;
        QTest::newRow("12345672 sum 36, seventh digit 7") << "12345672" << false;
        QTest::newRow("10000001 sum 2") << "10000001" << false;
        QTest::newRow("00000010 sum 4, seventh digit 1") << "00000010" << false;
        QTest::newRow("not eight digits") << "1234567" << false;
        QTest::newRow("letter") << "1234567A" << false;
    }
    void checksum() {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QCOMPARE(BusinessNumberIsValid(number), valid);
    }
};

QTEST_GUILESS_MAIN(BusinessNumberTest)
#include "test_businessnumber.moc"
