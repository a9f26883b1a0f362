#pragma once
// The two Roboto faces the screens name ("Roboto" and "Roboto Medium"), found through fontconfig
// (Debian's fonts-roboto, or any Roboto the font configuration lists) and registered before the
// first window is made, and "Roboto" as the application's default family.
#include <QFont>

#include <expected>
#include <future>
#include <string>
#include <vector>

namespace quorvane::ui {

//! The files of the two faces, or why they cannot be had.
using FaceFiles = std::expected<std::vector<std::string>, std::string>;

//! Starts reading the system's font configuration and font caches on a thread of its own, and
//! finding the faces' files in it, so that the registration below and the first text find them
//! read instead of reading them then (several milliseconds of files the window would otherwise
//! wait for). Needs no application.
std::shared_future<FaceFiles> start_reading_font_configuration();

//! Registers both faces once, from the files found ahead (or looked up now); a face that cannot
//! be found or read is an error the program ends with.
std::expected<void, std::string> load_fonts(std::shared_future<FaceFiles> found = {});

//! The fonts of the sign-in screen's texts at the given UI scale (family, pixel size, weight).
std::vector<QFont> first_screen_fonts(double ui_scale);

//! Makes, on the calling thread, the font engines of the sign-in screen's texts at the given UI
//! scale: matching each against the system's configuration takes a few hundred microseconds,
//! which the UI thread can spend while the QML loader thread compiles the screen. After
//! `load_fonts`.
void prepare_first_screen_fonts(double ui_scale);

}  // namespace quorvane::ui
