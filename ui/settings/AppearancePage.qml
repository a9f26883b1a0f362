import QtQuick
import QtQuick.Controls
import Quorvane

// Appearance: the UI scale, from 80 % to 140 %. The whole window follows the slider at once;
// the settings window stores the value on its own beat.
SettingsCard {
    id: page
    objectName: "AppearancePage"
    readonly property UserSettingsArea s: settings
    //! The scale the slider shows while it is being moved (the window commits it on its own beat).
    property real pending_ui_scale: 1.0
    signal ui_scale_moved(real value)

    SettingsSectionCaption {
        width: page.inner_width
        text: "Appearance"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    FieldCaption { width: page.inner_width; text: "UI scale"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    Item {
        width: page.inner_width
        height: Math.max(scale_slider.implicitHeight, percent.implicitHeight)
        Slider {
            id: scale_slider
            objectName: "UiScaleSlider"
            width: Math.max(0, parent.width - UiScale.space_12 - 44)
            height: parent.height
            from: 0.8
            to: 1.4
            stepSize: 0.05
            value: page.pending_ui_scale
            activeFocusOnTab: true
            Accessible.name: "UI scale"
            Keys.onPressed: (event) => WindowKeys.take(event, Window.window)
            onMoved: {
                UiScale.scale = value;
                page.ui_scale_moved(value);
            }
        }
        SettingsText {
            id: percent
            objectName: "UiScalePercent"
            x: parent.width - 44
            width: 44
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            text: Math.round(page.pending_ui_scale * 100) + "%"
            font.pixelSize: Theme.font_12
        }
    }
    SettingsText {
        width: page.inner_width
        text: "Zoom the whole interface \u2014 text, spacing and corners scale together. Applies instantly, saved automatically."
        font.pixelSize: Theme.font_12
    }
}
