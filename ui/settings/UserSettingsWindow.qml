import QtQuick
import Quorvane

// The user settings: a fixed sidebar of tabs beside a scrolling column with the pages of the
// selected tab, and the round close button. Every value comes from the window interface's user
// settings area, which the host hands over, and every action is one of its callbacks. The window
// also holds the two slider values being edited and commits each at most every 400 ms.
Rectangle {
    id: window
    objectName: "UserSettingsWindow"
    color: Theme.background

    //! The user settings area of the window interface: every value the pages show and every action
    //! they take.
    required property UserSettingsArea area

    // The width every page takes.
    readonly property real page_width: page_column.width

    // The two slider values being edited. Each follows the stored value until a page sets it,
    // and a page's edit counts one more edit; the timers commit the value of the moment.
    property real pending_noise_gate: area.noise_gate
    property int noise_gate_edits: 0
    property real pending_ui_scale: area.ui_scale
    property int ui_scale_edits: 0

    // An edit starts the countdown when it is stopped and never stretches a running one, so a
    // drag commits about every 400 ms. Both run once from the window's start.
    onNoise_gate_editsChanged: if (!noise_gate_commit_timer.running) noise_gate_commit_timer.start()
    onUi_scale_editsChanged: if (!ui_scale_commit_timer.running) ui_scale_commit_timer.start()
    // Whether a commit is counting down, for the tests.
    readonly property bool noise_gate_commit_pending: noise_gate_commit_timer.running
    readonly property bool ui_scale_commit_pending: ui_scale_commit_timer.running
    Timer {
        id: noise_gate_commit_timer
        objectName: "NoiseGateCommitTimer"
        interval: 400
        running: true
        onTriggered: window.area.set_noise_gate(window.pending_noise_gate)
    }
    Timer {
        id: ui_scale_commit_timer
        objectName: "UiScaleCommitTimer"
        interval: 400
        running: true
        onTriggered: window.area.set_ui_scale(window.pending_ui_scale)
    }
    // A value still counting down when the window goes is sent rather than lost: otherwise the
    // screen would keep a scale that was never stored.
    Component.onDestruction: {
        if (noise_gate_commit_timer.running) window.area.set_noise_gate(window.pending_noise_gate);
        if (ui_scale_commit_timer.running) window.area.set_ui_scale(window.pending_ui_scale);
    }

    // The tabs: number, entry text and title.
    readonly property var tabs: [
        {tab: 0, entry: "My Account", title: "My Account", name: "NavMyAccount"},
        {tab: 1, entry: "Privacy", title: "Privacy & Security", name: "NavPrivacy"},
        {tab: 3, entry: "Bots", title: "Bots", name: "NavBots"},
        {tab: 4, entry: "Voice & Video", title: "Voice & Video", name: "NavVoice"},
        {tab: 5, entry: "Appearance", title: "Appearance", name: "NavAppearance"},
        {tab: 6, entry: "About", title: "About", name: "NavAbout"}]
    readonly property string page_title: {
        for (const t of tabs) if (t.tab === area.user_settings_tab) return t.title;
        return "About";
    }

    Rectangle {
        id: sidebar
        objectName: "SettingsSidebar"
        width: 232
        height: window.height
        color: Theme.panel
        border.width: 1
        border.color: Theme.border
        clip: true

        // The column starts at the top, each caption right over its entries; what the window
        // has to spare stays empty below the last entry.
        Column {
            id: column
            x: UiScale.space_16
            y: UiScale.space_16
            width: 232 - 2 * UiScale.space_16
            spacing: 2

            Row {
                id: header
                objectName: "SettingsHeader"
                width: column.width
                height: Math.max(22, product.implicitHeight)
                spacing: UiScale.space_8
                Image {
                    width: 22
                    height: 22
                    source: "qrc:/qt/qml/Quorvane/ui/auth/logo.png"
                    sourceSize.width: 44
                    sourceSize.height: 44
                    fillMode: Image.PreserveAspectFit
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Quorvane logo"
                }
                Text {
                    id: product
                    height: parent.height
                    text: "Quorvane"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_14
                    color: Theme.text
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item { width: 1; height: UiScale.space_8 }
            StaticBlock { width: column.width }
            Item { width: 1; height: UiScale.space_12 }
            SidebarCaption { width: column.width; text: "USER SETTINGS" }
            Item { width: 1; height: 2 }
            Repeater {
                model: window.tabs.slice(0, 5)
                SettingsNavEntry {
                    required property var modelData
                    objectName: modelData.name
                    width: column.width
                    label: modelData.entry
                    selected: window.area.user_settings_tab === modelData.tab
                    onClicked: window.area.set_user_settings_tab(modelData.tab)
                }
            }
            Item { width: 1; height: UiScale.space_8 }
            StaticBlock { width: column.width }
            Item { width: 1; height: UiScale.space_8 }
            SidebarCaption { objectName: "AppSettingsCaption"; width: column.width; text: "APP SETTINGS" }
            Item { width: 1; height: 2 }
            SettingsNavEntry {
                objectName: window.tabs[5].name
                width: column.width
                label: window.tabs[5].entry
                selected: window.area.user_settings_tab === window.tabs[5].tab
                onClicked: window.area.set_user_settings_tab(window.tabs[5].tab)
            }
        }
    }

    Flickable {
        id: content
        objectName: "SettingsContent"
        x: sidebar.width
        width: Math.max(0, window.width - sidebar.width)
        height: window.height
        clip: true
        contentWidth: width
        contentHeight: content_row.height + 2 * UiScale.space_32
        boundsBehavior: Flickable.StopAtBounds

        // Keeps the control that takes the keyboard in view.
        function reveal(item) {
            if (!item) return;
            const p = item.mapToItem(content.contentItem, 0, 0);
            if (p.y < content.contentY) content.contentY = Math.max(0, p.y - UiScale.space_16);
            else if (p.y + item.height > content.contentY + content.height)
                content.contentY = Math.min(content.contentHeight - content.height,
                                            p.y + item.height - content.height + UiScale.space_16);
        }
        Connections {
            target: window.Window.window
            function onActiveFocusItemChanged() {
                const item = window.Window.window ? window.Window.window.activeFocusItem : null;
                let up = item;
                while (up && up !== content) up = up.parent;
                if (up === content) content.reveal(item);
            }
        }

        Item {
            id: content_row
            x: UiScale.space_32
            y: UiScale.space_32
            width: Math.max(0, content.width - 2 * UiScale.space_32)
            height: Math.max(page_column.implicitHeight, close_column.height)

            Column {
                id: page_column
                objectName: "SettingsPageColumn"
                width: Math.max(0, Math.min(760, content_row.width - UiScale.space_24 - 52))
                spacing: UiScale.space_24

                Text {
                    objectName: "SettingsPageTitle"
                    width: page_column.width
                    text: window.page_title
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_18
                    color: Theme.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                PageSlot { shown: window.area.user_settings_tab === 0; width: page_column.width; sourceComponent: profile_page }
                PageSlot { shown: window.area.user_settings_tab === 0; width: page_column.width; sourceComponent: password_section }
                PageSlot { shown: window.area.user_settings_tab === 0; width: page_column.width; sourceComponent: session_section }
                PageSlot { shown: window.area.user_settings_tab === 1; width: page_column.width; sourceComponent: privacy_page }
                PageSlot { shown: window.area.user_settings_tab === 3; width: page_column.width; sourceComponent: bots_page }
                PageSlot { shown: window.area.user_settings_tab === 4; width: page_column.width; sourceComponent: voice_page }
                PageSlot { shown: window.area.user_settings_tab === 5; width: page_column.width; sourceComponent: appearance_page }
                PageSlot { shown: window.area.user_settings_tab === 6; width: page_column.width; sourceComponent: about_page }
                StaticBlock { width: page_column.width }
                Text {
                    objectName: "SettingsVersionLine"
                    width: page_column.width
                    text: window.area.about_version_line
                    textFormat: Text.PlainText
                    font.family: Theme.font_regular
                    font.pixelSize: Theme.font_10
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Column {
                id: close_column
                x: page_column.width + UiScale.space_24
                width: 52
                spacing: UiScale.space_4
                CloseCircle {
                    objectName: "SettingsCloseButton"
                    onClicked: window.area.close_user_settings()
                }
                Text {
                    width: 40
                    text: "ESC"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_10
                    font.letterSpacing: 1
                    color: Theme.text_muted
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // A page of the selected tab: built while its tab is selected, dropped with everything in
    // it when another is chosen.
    component PageSlot: Loader {
        property bool shown: false
        active: shown
        visible: active
    }

    component SidebarCaption: Item {
        property alias text: label.text
        height: label.implicitHeight
        SettingsSectionCaption {
            id: label
            width: parent.width
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    component CloseCircle: ButtonBase {
        id: close
        width: 40
        height: 40
        corner: 20
        accessible_name: "Close settings"
        Rectangle {
            anchors.fill: parent
            radius: 20
            border.width: 2
            color: close.hovered ? Theme.hover : Theme.hover_clear
            border.color: close.hovered ? Theme.border_strong : Theme.border
            Behavior on color { ColorAnimation { duration: 120 } }
            Behavior on border.color { ColorAnimation { duration: 120 } }
        }
        Text {
            anchors.centerIn: parent
            text: "\u2715"
            textFormat: Text.PlainText
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_14
            color: close.hovered ? Theme.text : Theme.text_muted
            Behavior on color { ColorAnimation { duration: 120 } }
            Accessible.ignored: true
        }
    }

    Component { id: profile_page; ProfileEditorPage { settings: window.area; width: window.page_width } }
    Component { id: password_section; ChangePasswordSection { settings: window.area; width: window.page_width } }
    Component { id: session_section; SessionSection { settings: window.area; width: window.page_width } }
    Component { id: privacy_page; PrivacySettingsPage { settings: window.area; width: window.page_width } }
    Component { id: bots_page; BotsPage { settings: window.area; width: window.page_width } }
    Component {
        id: voice_page
        VoiceSettingsPage {
            settings: window.area
            width: window.page_width
            pending_noise_gate: window.pending_noise_gate
            onNoise_gate_moved: (value) => {
                window.pending_noise_gate = value;
                window.noise_gate_edits += 1;
            }
        }
    }
    Component {
        id: appearance_page
        AppearancePage {
            settings: window.area
            width: window.page_width
            pending_ui_scale: window.pending_ui_scale
            onUi_scale_moved: (value) => {
                window.pending_ui_scale = value;
                window.ui_scale_edits += 1;
            }
        }
    }
    Component { id: about_page; AboutPage { settings: window.area; width: window.page_width } }
}
