#include "ui/desktop_qt.hpp"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace ui = quorvane::ui;

namespace {

// Sets an environment variable for the scope of one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (old_) qputenv(name_, *old_);
        else qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> old_;
};

}  // namespace

TEST(DesktopQt, TheFileDialogOpensInThePicturesFolderElseTheHomeFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedEnv home_env("HOME", home.path().toLocal8Bit());
    // No user-dirs file: the pictures folder is ~/Pictures.
    const ScopedEnv config_env("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    EXPECT_EQ(ui::dialog_start_folder(), home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir("Pictures"));
    EXPECT_EQ(ui::dialog_start_folder(), home.path() + "/Pictures");
    // Nor the working folder, wherever the client was started.
    EXPECT_NE(ui::dialog_start_folder(), QDir::currentPath());
}
