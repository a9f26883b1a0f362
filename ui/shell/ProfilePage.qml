import QtQuick
import Quorvane

// A user's profile as a page of its own: a bar with "← Back" and the title, then the loading
// line, the error box or the profile card. The page keeps nothing: every value and every action
// is the profile area's; leaving is the application's decision.
Rectangle {
    id: page
    required property ProfileArea area

    color: Theme.background

    Column {
        width: page.width
        height: page.height

        Item {
            objectName: "ProfileBar"
            width: page.width
            height: 56
            FilledButton {
                id: back_button
                objectName: "ProfileBackButton"
                x: 16 * UiScale.scale
                anchors.verticalCenter: parent.verticalCenter
                width: 90
                height: 34
                label: "\u2190 Back"
                onClicked: page.area.close_profile()
            }
            Text {
                objectName: "ProfileTitle"
                x: back_button.x + back_button.width + 16 * UiScale.scale
                anchors.verticalCenter: parent.verticalCenter
                height: 56 - 2 * 16 * UiScale.scale
                verticalAlignment: Text.AlignVCenter
                text: "Profile"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_18
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        StaticBlock { width: page.width }

        Loader {
            objectName: "ProfileLoading"
            active: page.area.profile_loading
            visible: active
            width: page.width
            sourceComponent: Item {
                implicitHeight: loading_text.implicitHeight + 48
                Text {
                    id: loading_text
                    anchors.centerIn: parent
                    text: "Loading profile\u2026"
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_fixed_13
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Loader {
            objectName: "ProfileBannerPart"
            active: !page.area.profile_loading && page.area.profile_error !== ""
            visible: active
            width: page.width
            sourceComponent: Item {
                implicitHeight: error_box.height + 48
                Rectangle {
                    id: error_box
                    anchors.centerIn: parent
                    width: Math.min(page.width - 32, 480)
                    height: error_text.implicitHeight + 24
                    radius: UiScale.radius_8
                    color: Theme.error_fill
                    border.width: 1
                    border.color: Theme.error
                    Text {
                        id: error_text
                        objectName: "ProfileErrorText"
                        x: 12
                        y: 12
                        width: error_box.width - 24
                        text: page.area.profile_error
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.family: Theme.font_regular
                        font.pixelSize: Theme.font_fixed_13
                        color: Theme.error
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        // Built afresh for each profile shown.
        Loader {
            objectName: "ProfilePopup"
            active: !page.area.profile_loading && page.area.profile_error === ""
            visible: active
            width: page.width
            sourceComponent: ProfilePopup { area: page.area }
        }
    }
}
