#pragma once
// The one application object of the ui test program. Qt allows one per process: when each test
// file kept its own, running the program whole (not case by case through CTest) made two and
// crashed in the second one's destructor at exit.
#include <QGuiApplication>

namespace quorvane::testing {

inline QGuiApplication& gui_app() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

}  // namespace quorvane::testing
