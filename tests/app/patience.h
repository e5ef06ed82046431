#pragma once
// Waits for a condition that a test needs, for as long as ctest lets the
// test run: a busy machine may take its time, and a condition that never
// comes fails by ctest's timeout. No test gives up after a count of polls.

#include <QTest>
#include <QWindow>

namespace poi::test {

// Qt's waits take milliseconds as int and double them on failure.
inline constexpr int kPatienceMs = 1000 * 60 * 60;

// Whether `widget`'s window is on the screen.
inline bool WaitExposed(QWidget& widget) { return QTest::qWaitForWindowExposed(&widget, kPatienceMs); }

}  // namespace poi::test

#define WAIT_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::poi::test::kPatienceMs)
#define WAIT_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::poi::test::kPatienceMs)
