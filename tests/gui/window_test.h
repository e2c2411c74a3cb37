#pragma once
// The window tests are one program: each file names its Qt Test class with
// MIRN_WINDOW_TEST instead of QTEST_MAIN, and the program runs the class of
// the file named by its first argument, in a process of its own, as
// QTEST_MAIN would:
//   mirn_window_tests about_box_test [Qt Test options]
#include <QApplication>
#include <QtTest/qtest.h>

namespace mirn::testing {

using WindowTestRun = int (*)(int argc, char** argv);

// Keeps the run of the test file `source_file` (a path; its stem names it).
bool RegisterWindowTest(const char* source_file, WindowTestRun run);

}  // namespace mirn::testing

#define MIRN_WINDOW_TEST(TestObject)                                             \
  namespace {                                                                    \
  int RunWindowTest(int argc, char** argv) {                                     \
    QTest::Internal::callInitMain<TestObject>();                                 \
    QApplication app(argc, argv);                                                \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                     \
    TestObject test_object;                                                      \
    QTEST_SET_MAIN_SOURCE_PATH                                                   \
    return QTest::qExec(&test_object, argc, argv);                               \
  }                                                                              \
  [[maybe_unused]] const bool kWindowTestRegistered =                            \
      ::mirn::testing::RegisterWindowTest(__FILE__, &RunWindowTest);             \
  }
