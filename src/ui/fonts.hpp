#pragma once
// The two Roboto faces the screens name ("Roboto" and "Roboto Medium"), registered from Debian's
// fonts-roboto before the first window is made, and "Roboto" as the application's default family.
#include <QFont>

#include <expected>
#include <string>
#include <vector>

namespace quorvane::ui {

//! Starts reading the system's font configuration and font caches on a thread of its own, so
//! that the registration below and the first text find them read instead of reading them then
//! (several milliseconds of files the window would otherwise wait for). Needs no application.
void start_reading_font_configuration();

//! Registers both faces once; a face that cannot be read is an error the program ends with.
std::expected<void, std::string> load_fonts();

//! The fonts of the sign-in screen's texts at the given UI scale (family, pixel size, weight).
std::vector<QFont> first_screen_fonts(double ui_scale);

//! Makes, on the calling thread, the font engines of the sign-in screen's texts at the given UI
//! scale: matching each against the system's configuration takes a few hundred microseconds,
//! which the UI thread can spend while the QML loader thread compiles the screen. After
//! `load_fonts`.
void prepare_first_screen_fonts(double ui_scale);

}  // namespace quorvane::ui
