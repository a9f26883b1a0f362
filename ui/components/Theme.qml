pragma Singleton
import QtQuick
import Quorvane

// The look of every screen in one place: colours by role, the fonts and their sizes. The scale
// and the lengths that follow it are UiScale's. Screens take these names, never literals
// (scripts/check-theme keeps it so). The palette and the colours by role are ThemeColors'
// constants (src/ui/window/theme_colors.hpp), each tone written there once.
ThemeColors {
    // The colours a server role can take, as the texts the backend stores.
    readonly property var role_colors: ["#33FF66", "#88FFAA", "#00CC55", "#CCFF33", "#66DD88", "#FAA61A", "#EB459E", "#ED4245"]

    // The avatar colours a user can pick for the own profile, as the texts the account stores
    // (the state matches them exactly, case included).
    readonly property var avatar_palette: ["#3FB36B", "#2E9E6B", "#7FCBA0", "#2F8F57",
                                           "#A9B85E", "#5FB98C", "#27814F", "#9FD3B5"]

    // Fonts.
    readonly property string font_regular: "Roboto"
    readonly property string font_medium: "Roboto Medium"

    // Font sizes that follow the UI scale, in whole pixels: a font takes an int size, and the
    // compiled bindings cut a fraction off where the interpreted ones round it, so the cut is
    // made here, the same for both.
    readonly property int font_10: Math.floor(10 * UiScale.scale)
    readonly property int font_12: Math.floor(12 * UiScale.scale)
    readonly property int font_14: Math.floor(14 * UiScale.scale)
    readonly property int font_18: Math.floor(18 * UiScale.scale)
    readonly property int font_24: Math.floor(24 * UiScale.scale)
    readonly property int font_code: Math.floor(32 * UiScale.scale)  // a safety code read aloud
    // Font sizes in fixed pixels.
    readonly property int font_fixed_9: 9
    readonly property int font_fixed_10: 10
    readonly property int font_fixed_11: 11
    readonly property int font_fixed_12: 12
    readonly property int font_fixed_13: 13
    readonly property int font_fixed_14: 14
    readonly property int font_fixed_15: 15
    readonly property int font_fixed_16: 16
    readonly property int font_fixed_18: 18
    readonly property int font_fixed_20: 20
    readonly property int font_fixed_22: 22
    readonly property int font_fixed_26: 26
    readonly property int font_fixed_28: 28
    readonly property int font_fixed_30: 30

    // A small corner that follows the UI scale; the other lengths are UiScale's.
    readonly property real radius_4: 4 * UiScale.scale

    // The home view below the width where every column fits: the chat area keeps this much (a
    // composer whose field still takes a line of text beside its buttons); the member column
    // collapses to its rail first, then the sidebar narrows down to the least width a drag
    // gives it.
    readonly property real chat_least_width: 380
    readonly property real sidebar_least_width: 180
    // The window's least size where the screen cannot hold its minimum: that narrowest layout,
    // and the header, the smallest message list and the composer under each other.
    readonly property int window_least_width: 72 + sidebar_least_width + 4 + 32 + chat_least_width
    readonly property int window_least_height: 400
}
