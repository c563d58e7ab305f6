// The product price as typed into the form and shown on a card.

#include "product_price.h"

#include <QLocale>
#include <QTest>

// Data-driven checks of three free functions: priceFieldText and priceFieldValue for the form's
// price field, and cardPriceText for the price shown on a card.
class ProductPriceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts use comma grouping and a dot decimal point, so they assume this
        // default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void priceFieldAfterAnEdit_data();
    void priceFieldAfterAnEdit();
    void cardPrice_data();
    void cardPrice();
};

// Each row gives the raw text after an edit, the text the field should then show, and the number
// sent. For example, "1,2345" loses its misplaced comma and is regrouped as "12,345", which sends
// 12345.
void ProductPriceTest::priceFieldAfterAnEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("sent");

    QTest::newRow("whole number grouped") << "1234567"
                                          << "1,234,567" << 1234567.0;
    QTest::newRow("regrouped after an edit") << "1,2345"
                                             << "12,345" << 12345.0;
    QTest::newRow("small number") << "950"
                                  << "950" << 950.0;
    QTest::newRow("decimal stays as typed") << "12.5"
                                            << "12.5" << 12.5;
    QTest::newRow("grouped decimal stays") << "1,234.5"
                                           << "1,234.5" << 1234.5;
    QTest::newRow("letters stay, send 0") << "abc"
                                          << "abc" << 0.0;
    QTest::newRow("sign alone stays") << "-"
                                      << "-" << 0.0;
    QTest::newRow("only commas clear the field") << ",,"
                                                 << "" << 0.0;
    QTest::newRow("emptied") << ""
                             << "" << 0.0;
    QTest::newRow("not a number word") << "nan"
                                       << "nan" << 0.0;
    // Twenty nines are left ungrouped, yet the value sent is still the nearest double, 1e20.
    QTest::newRow("too long for a whole number") << "99999999999999999999"
                                                 << "99999999999999999999" << 1e20;
}

void ProductPriceTest::priceFieldAfterAnEdit()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, sent);
    QCOMPARE(priceFieldText(typed), shown);
    // The value is parsed from the regrouped text, not from the raw input.
    QCOMPARE(priceFieldValue(priceFieldText(typed)), sent);
}

void ProductPriceTest::cardPrice_data()
{
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QString>("shown");

    // A whole number held as qint64 is grouped with no decimals.
    QTest::newRow("whole") << QVariant(qint64(1500)) << "1,500";
    QTest::newRow("real with one decimal") << QVariant(1234.5) << "1,234.5";
    QTest::newRow("real with two decimals") << QVariant(0.25) << "0.25";
    QTest::newRow("whole real") << QVariant(2000.0) << "2,000";
    // At most two decimals are expected, so 9.999 rounds up to "10".
    QTest::newRow("more decimals rounded") << QVariant(9.999) << "10";
    QTest::newRow("missing") << QVariant() << "0";
    // Only numeric variants count as a price; a string, even a numeric one, shows "0", like a
    // missing value.
    QTest::newRow("text is not a price") << QVariant(QStringLiteral("1500")) << "0";
}

void ProductPriceTest::cardPrice()
{
    QFETCH(QVariant, price);
    QFETCH(QString, shown);
    QCOMPARE(cardPriceText(price), shown);
}

// No application object is created, since the tested functions only need the default locale set in
// initTestCase.
QTEST_APPLESS_MAIN(ProductPriceTest)
#include "product_price_test.moc"
