#include "ui/script_reserve.hpp"

#include <QJSEngine>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "gui_app.hpp"

namespace ui = quorvane::ui;

namespace {

// The engine reports each collection on this category; counting its reports counts collections.
int collections = 0;
QtMessageHandler passed_on = nullptr;

void count_collections(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::string_view(context.category) == "qt.qml.gc.allocatorStats") {
        if (text.contains(QLatin1String("End GC"))) ++collections;
        return;
    }
    if (passed_on != nullptr) passed_on(type, context, text);
}

struct CollectionCount {
    CollectionCount() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats=true"));
        passed_on = qInstallMessageHandler(count_collections);
        collections = 0;
    }
    ~CollectionCount() {
        qInstallMessageHandler(passed_on);
        QLoggingCategory::setFilterRules(QString());
    }
    CollectionCount(const CollectionCount&) = delete;
    CollectionCount& operator=(const CollectionCount&) = delete;
};

// Makes `count` new texts of 40 characters in script and counts the collections meanwhile. Each
// is a new string of the engine's heap, as each text a binding reads from C++ is.
int collections_while_making_texts(QJSEngine& engine, int count) {
    const QJSValue make = engine.evaluate(QStringLiteral(
        "(function (count) { let n = 0; for (let i = 0; i < count; ++i) n += \"t\".repeat(40).length; return n; })"));
    const int before = collections;
    const QJSValue total = make.call({count});
    EXPECT_EQ(total.toInt(), count * 40) << total.toString().toStdString();
    return collections - before;
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

TEST(ScriptReserve, TheCollectorRunsFarLessOftenWhileTextsAreMade) {
    quorvane::testing::gui_app();  // an engine needs the program's one application
    CollectionCount count;
    constexpr int texts = 60'000;
    QJSEngine plain;
    const int without = collections_while_making_texts(plain, texts);
    QJSEngine reserved;
    const QJSValue reserve = ui::make_script_reserve(reserved);
    const int with = collections_while_making_texts(reserved, texts);
    // 60,000 texts of 40 characters hold about 4.8 MB: dozens of collections at the engine's own
    // limit of 128 KB. With the shipped reserve the text alone starts none; what is left are the
    // collections that the heap of string objects itself asks for.
    EXPECT_GE(without, 10);
    EXPECT_LE(with * 4, without) << "with the reserve " << with << ", without " << without;
}

TEST(ScriptReserve, CostsAddressSpaceNotMemory) {
    quorvane::testing::gui_app();
    QJSEngine engine;
    engine.collectGarbage();
    const long before = resident_kb();
    const QJSValue reserve = ui::make_script_reserve(engine);
    const long after = resident_kb();
    ASSERT_GT(before, 0);
    // The shipped reserve spans 4 MB; what it costs in memory is a page or two.
    EXPECT_LT(after - before, 1024) << before << " kB before, " << after << " kB after";
}
