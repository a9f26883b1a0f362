import QtQuick
import Quorvane

// Privacy & Security: the own badge, six switches (two of them local to this computer), the
// detected activity while sharing is on, the friend-request policy, the presence, signing out
// the other devices and, for staff, what staff rights change. A switch moves when the state does.
SettingsCard {
    id: page
    objectName: "PrivacySettingsPage"
    readonly property UserSettingsArea s: settings

    SettingsSectionCaption {
        width: page.inner_width
        text: "Privacy & Security"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    SettingsText {
        width: page.inner_width
        text: "Control how others see you, what is stored, and who can reach you."
    }
    // The last request of this page that failed.
    Loader {
        objectName: "PrivacyStatusLine"
        active: page.s ? page.s.privacy_status !== "" : false
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText {
            objectName: "PrivacyStatusText"
            text: page.s.privacy_status
            color: page.s.privacy_status_error ? Theme.error : Theme.success
        }
    }
    Row {
        width: page.inner_width
        spacing: 8
        SettingsText {
            height: 16
            text: "Your badges:"
            wrapMode: Text.NoWrap
            verticalAlignment: Text.AlignVCenter
        }
        Loader {
            objectName: "PrivacyBadge"
            active: page.s ? page.s.account_badge !== "" : false
            visible: active
            sourceComponent: Badge {
                text: page.s.account_badge
                color: page.s.account_badge_color
                text_color: page.s.account_badge_text_color
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Loader {
            objectName: "PrivacyBadgeNone"
            active: page.s ? page.s.account_badge === "" : true
            visible: active
            sourceComponent: SettingsText {
                height: 16
                text: "none"
                wrapMode: Text.NoWrap
                font.pixelSize: Theme.font_fixed_11
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    StaticBlock { width: page.inner_width }

    SettingsToggleRow {
        objectName: "StoreHistoryRow"
        width: page.inner_width
        title: "Chat history storage"
        description: "Off: messages reach only whoever is connected at the time; nothing is saved on the server for chats you're in."
        checked: page.s ? page.s.privacy_store_chat_history : false
        onToggled: page.s.toggle_store_chat_history()
    }
    SettingsToggleRow {
        objectName: "PaddingRow"
        width: page.inner_width
        title: "Hide message lengths"
        description: "Pads each encrypted message to one of a few fixed sizes, so the server cannot tell how long it is. On by default."
        checked: page.s ? page.s.pad_messages : false
        onToggled: page.s.toggle_e2ee_padding()
    }
    SettingsToggleRow {
        objectName: "HideOnlineRow"
        width: page.inner_width
        title: "Hide online status"
        description: "Others see you as offline (you still receive messages)."
        checked: page.s ? page.s.privacy_hide_online_status : false
        onToggled: page.s.toggle_hide_online_status()
    }
    SettingsToggleRow {
        objectName: "ShareActivityRow"
        width: page.inner_width
        title: "Share detected app activity"
        description: "Show what you're playing or working in (Minecraft, IntelliJ IDEA, VS Code, \u2026) on your profile. Turn off to stop scanning apps."
        checked: page.s ? page.s.share_activity : false
        onToggled: page.s.toggle_activity_sharing()
    }
    Loader {
        objectName: "DetectedAppLine"
        active: page.s ? page.s.share_activity && page.s.current_activity !== "" : false
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText {
            text: "Detected now: " + page.s.current_activity + "  (foreground app + running processes)"
            font.pixelSize: Theme.font_fixed_11
            color: Theme.accent_light
        }
    }
    Loader {
        objectName: "NoAppDetectedText"
        active: page.s ? page.s.share_activity && page.s.current_activity === "" : false
        visible: active
        width: page.inner_width
        sourceComponent: SettingsText {
            text: "No known app detected right now."
            font.pixelSize: Theme.font_fixed_11
        }
    }
    SettingsToggleRow {
        objectName: "FriendsOnlyRow"
        width: page.inner_width
        title: "Friends-only DMs"
        description: "Only people on your friends list can start a direct chat."
        checked: page.s ? page.s.privacy_friends_only_dms : false
        onToggled: page.s.toggle_friends_only_dms()
    }
    SettingsToggleRow {
        objectName: "DiscoverableRow"
        width: page.inner_width
        title: "Discoverable profile"
        description: "When off, you are harder to find (exact username still works)."
        checked: page.s ? page.s.privacy_discoverable : false
        onToggled: page.s.toggle_discoverable()
    }
    StaticBlock { width: page.inner_width }

    FieldCaption { width: page.inner_width; text: "Friend requests"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    FilledButton {
        objectName: "RequestPolicyButton"
        width: page.inner_width
        height: 34
        label: "Who can request: " + (page.s ? page.s.friend_request_privacy_label : "")
        onClicked: page.s.step_friend_request_privacy()
    }
    SettingsText {
        width: page.inner_width
        text: "Everyone \u00b7 Shared servers only \u00b7 Nobody. Click to cycle. Decline has a 24h re-request cooldown."
        font.pixelSize: Theme.font_fixed_11
    }
    FieldCaption { width: page.inner_width; text: "My presence"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    FilledButton {
        objectName: "PresenceButton"
        width: page.inner_width
        height: 34
        label: "Status: " + (page.s ? page.s.own_presence_label : "")
        onClicked: page.s.step_presence_status()
    }
    SettingsText {
        width: page.inner_width
        text: "Online \u00b7 Idle \u00b7 Do not disturb \u00b7 Invisible. Invisible hides you like offline."
        font.pixelSize: Theme.font_fixed_11
    }
    FieldCaption { width: page.inner_width; text: "Sessions"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    FilledButton {
        objectName: "SignOutOthersButton"
        width: page.inner_width
        height: 34
        label: "Sign out other devices"
        onClicked: page.s.sign_out_other_sessions()
    }
    SettingsText {
        width: page.inner_width
        text: "Keeps you signed in here and signs this account out on every other device."
        font.pixelSize: Theme.font_fixed_11
    }
    // The backend keeps no per-chat setting, and the header's switch says so when pressed.
    SettingsText {
        objectName: "PerChatStoreNote"
        width: page.inner_width
        text: "Per-chat Store ON/OFF in the DM header is not available: every chat follows Chat history storage above."
        font.pixelSize: Theme.font_fixed_11
    }
    Loader {
        objectName: "StaffPrivilegesNotice"
        active: page.s ? page.s.account_is_staff : false
        visible: active
        width: page.inner_width
        sourceComponent: Rectangle {
            height: staff.implicitHeight + 20
            radius: UiScale.radius_8
            color: Theme.sunken
            border.width: 1
            border.color: Theme.border
            Column {
                id: staff
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 4
                SettingsText {
                    width: staff.width
                    text: "STAFF PRIVILEGES"
                    wrapMode: Text.NoWrap
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.warning
                }
                SettingsText {
                    width: staff.width
                    text: "Admins cannot be blocked or kicked from servers. Friend requests still require acceptance. Support DMs work without friendship. Moderators can ban users but not staff."
                    font.pixelSize: Theme.font_fixed_11
                }
            }
        }
    }
}
