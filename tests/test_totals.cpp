/*
 * Checks ComputeTotals, which turns item subtotals, a tax rate and a tax type into three
 * whole-number texts: untaxed amount, tax and total. Qt Test runs a slot once per row of the table
 * built by the slot with the same name plus _data, and columns are fetched by name, so names and
 * types must agree on both sides. The first pair relies on the default tax base, the second passes
 * both bases in turn. Expected amounts are texts too, so a change of format fails as surely as a
 * change of value.
 */
#include <QtTest>

#include "issuing/totals.h"

class TotalsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void amounts_data() {
        QTest::addColumn<QStringList>("subtotals");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("taxType");
        QTest::addColumn<QString>("untaxed");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");
        const QString taxable = QStringLiteral("應稅");
        QTest::newRow("no items") << QStringList{} << "0.05" << taxable << "0"
                                  << "0"
                                  << "0";
        // 99 * 0.05 = 4.95 goes up to 5, and 99 + 5 = 104.
        QTest::newRow("99") << QStringList{"99"} << "0.05" << taxable << "99"
                            << "5"
                            << "104";
        // 10 * 0.05 = 0.5 must give 1. Rounding halves to the even neighbour would give 0 here,
        // while the 1.5 row below gives 2 either way.
        QTest::newRow("half rounds up") << QStringList{"10"} << "0.05" << taxable << "10"
                                        << "1"
                                        << "11";
        QTest::newRow("1.5 rounds up") << QStringList{"30"} << "0.05" << taxable << "30"
                                       << "2"
                                       << "32";
        // 1.45 is rounded once, straight to 1. Going through one decimal first would make it 1.5
        // and then 2.
        QTest::newRow("1.45 rounds down") << QStringList{"29"} << "0.05" << taxable << "29"
                                          << "1"
                                          << "30";
        // 9.6 * 0.05 = 0.48 gives 0, although 10 is stated as the untaxed amount; taxing that 10
        // would give 1. The row therefore also fixes the default tax base.
        QTest::newRow("tax from the unrounded sum")
            << QStringList{"9.6"} << "0.05" << taxable << "10"
            << "0"
            << "10";
        // The sum is 399.96, stated as 400, and its tax 19.998 becomes 20.
        QTest::newRow("two items") << QStringList{"114.24", "285.72"} << "0.05" << taxable << "400"
                                   << "20"
                                   << "420";
        // The rate stays 0.05 here and in the zero-rated row, so the tax of 0 must come from the
        // tax type.
        QTest::newRow("exempt") << QStringList{"1000"} << "0.05" << QStringLiteral("免稅") << "1000"
                                << "0"
                                << "1000";
        QTest::newRow("zero-rated")
            << QStringList{"1000"} << "0.05" << QStringLiteral("零稅") << "1000"
            << "0"
            << "1000";
        // An unreadable rate counts as 0 instead of failing, so the total equals the untaxed
        // amount.
        QTest::newRow("rate not a number") << QStringList{"1000"} << "abc" << taxable << "1000"
                                           << "0"
                                           << "1000";
        QTest::newRow("rate 10%") << QStringList{"1000"} << "0.1" << taxable << "1000"
                                  << "100"
                                  << "1100";
        // Only the 12 of "12abc" counts: 12 * 0.05 = 0.6 rounds to 1, giving 13.
        QTest::newRow("texts that are no numbers count 0, leading numbers count")
            << QStringList{"abc", "12abc", ""} << "0.05" << taxable << "12"
            << "1"
            << "13";
        QTest::newRow("negative amounts round down at the half")
            << QStringList{"-20"} << "0.05" << taxable << "-20"
            << "-1"
            << "-21";
        // Single precision: 16777216 + 1 stays 16777216, and the total lands on an even float.
        QTest::newRow("single precision")
            << QStringList{"16777216", "1"} << "0.05" << taxable << "16777216"
            << "838861"
            << "17616076";
    }
    void amounts() {
        QFETCH(QStringList, subtotals);
        QFETCH(QString, rate);
        QFETCH(QString, taxType);
        const TotalsTexts totals = ComputeTotals(subtotals, rate, taxType);
        QTEST(totals.untaxed, "untaxed");
        QTEST(totals.tax, "tax");
        QTEST(totals.total, "total");
    }

    // An e-invoice taxes the whole sales amount it states; a paper form keeps taxing the sum
    // before rounding.
    void eInvoiceTaxComesFromTheStatedSalesAmount_data() {
        QTest::addColumn<QStringList>("subtotals");
        QTest::addColumn<QString>("taxType");
        QTest::addColumn<QString>("untaxed");
        QTest::addColumn<QString>("paperTax");
        QTest::addColumn<QString>("eInvoiceTax");
        const QString taxable = QStringLiteral("應稅");
        // The sum 3489.5 gives 174.475, so 174; the stated 3490 gives 174.5, so 175.
        QTest::newRow("3489.5 stated as 3490") << QStringList{"3480", "9.5"} << taxable << "3490"
                                               << "174"
                                               << "175";
        QTest::newRow("9.6 stated as 10") << QStringList{"9.6"} << taxable << "10"
                                          << "0"
                                          << "1";
        QTest::newRow("whole sum") << QStringList{"99"} << taxable << "99"
                                   << "5"
                                   << "5";
        QTest::newRow("zero-rated")
            << QStringList{"3480", "9.5"} << QStringLiteral("零稅") << "3490"
            << "0"
            << "0";
    }
    void eInvoiceTaxComesFromTheStatedSalesAmount() {
        QFETCH(QStringList, subtotals);
        QFETCH(QString, taxType);
        QFETCH(QString, untaxed);
        // Both bases run over the same row, and the second member names the column that holds the
        // tax expected for that base.
        for (const auto& [base, column] : {std::pair{TaxBase::UnroundedSum, "paperTax"},
                                           std::pair{TaxBase::WholeSales, "eInvoiceTax"}}) {
            const TotalsTexts totals = ComputeTotals(subtotals, "0.05", taxType, base);
            QCOMPARE(totals.untaxed, untaxed);
            QTEST(totals.tax, column);
            // The total must be the sum of the two stated amounts, as for 3490: 3664 on paper,
            // 3665 on an e-invoice.
            QCOMPARE(totals.total, QString::number(untaxed.toLongLong() + totals.tax.toLongLong()));
        }
    }
};

QTEST_GUILESS_MAIN(TotalsTest)
#include "test_totals.moc"
