// The renderer probe on a virtual X server: Xvfb offers no direct rendering, so OpenGL there is
// a software rasterizer whatever devices the machine has.
#include "platform/gpu_probe.hpp"

#include "x_desktop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(GpuProbe, AVirtualDisplayOrMesaToldSoLeavesOnlySoftware) {
    quorvane::testing::XServer x;
    ASSERT_TRUE(x.started()) << "no X server could be started (Xvfb)";
    EXPECT_TRUE(quorvane::platform::only_software_opengl(x.display()));

    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_TRUE(quorvane::platform::only_software_opengl(""));
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}
