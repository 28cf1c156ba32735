// The one conversion of outside numbers to integers: truncation, the bounds of each type, NaN.
#include "base/clampedint.h"

#include <QtTest>

#include <cstdint>
#include <limits>

// Feeds doubles to clampedInt() and compares the integer that comes back. A table covers the call
// without a template argument, which is expected to give an int; direct checks cover narrower,
// unsigned and 64-bit types. The values sit inside, on and beyond the bounds, so dropping the
// fraction and holding at the limit are told apart.
class TestClampedInt : public QObject
{
    Q_OBJECT
private slots:
    void toInt_data();
    void toInt();
    void otherTypes();
};

void TestClampedInt::toInt_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("truncates up") << 1.75 << 1;
    QTest::newRow("truncates down") << -1.75 << -1;
    QTest::newRow("largest int") << 2147483647.0 << std::numeric_limits<int>::max();
    // Still inside the range, so only the fraction goes: 2147483646.9 gives 2147483646, where
    // rounding to the nearest would give 2147483647.
    QTest::newRow("just below the largest") << 2147483646.9 << 2147483646;
    QTest::newRow("just above the largest") << 2147483647.5 << std::numeric_limits<int>::max();
    QTest::newRow("smallest int") << -2147483648.0 << std::numeric_limits<int>::min();
    QTest::newRow("just below the smallest") << -2147483648.5 << std::numeric_limits<int>::min();
    QTest::newRow("1e308") << 1e308 << std::numeric_limits<int>::max();
    QTest::newRow("-1e308") << -1e308 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << inf << std::numeric_limits<int>::max();
    QTest::newRow("minus infinity") << -inf << std::numeric_limits<int>::min();
    // NaN compares false with both bounds, so clamping alone does not settle it; the expected
    // answer is 0.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestClampedInt::toInt()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(clampedInt(value), expected);
}

void TestClampedInt::otherTypes()
{
    QCOMPARE(clampedInt<int16_t>(40000.0), int16_t(32767));
    QCOMPARE(clampedInt<int16_t>(-40000.0), int16_t(-32768));
    // Truncation goes towards zero: -32767.9 gives -32767, where rounding down would give the
    // lower bound -32768.
    QCOMPARE(clampedInt<int16_t>(-32767.9), int16_t(-32767));
    QCOMPARE(clampedInt<uint16_t>(-3.0), uint16_t(0));
    QCOMPARE(clampedInt<uint16_t>(65535.9), uint16_t(65535));
    QCOMPARE(clampedInt<int32_t>(12.5 * 1e7), int32_t(125000000));
    // 2^63 is where the 64-bit range ends; the double just below it still converts exactly.
    QCOMPARE(clampedInt<int64_t>(9223372036854775808.0), std::numeric_limits<int64_t>::max());
    // Doubles between 2^62 and 2^63 are 1024 apart, so this value is 2^63 - 1024.
    QCOMPARE(clampedInt<int64_t>(9223372036854774784.0), int64_t(9223372036854774784LL));
    QCOMPARE(clampedInt<int64_t>(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    QCOMPARE(clampedInt<uint64_t>(1e30), std::numeric_limits<uint64_t>::max());
    QCOMPARE(clampedInt<uint8_t>(std::numeric_limits<double>::quiet_NaN()), uint8_t(0));
}

QTEST_APPLESS_MAIN(TestClampedInt)
#include "tst_clampedint.moc"
