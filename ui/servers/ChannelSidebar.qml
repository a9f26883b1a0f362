import QtQuick
import QtQuick.Controls

// The selected server's column body: name, summary, actions, description and the text and
// voice channel sections in a scrolling area.
Item {
    id: column
    property real sidebar_width: 320
    property string server_name: ""
    property string server_subtitle: ""
    property bool server_can_manage: false
    property string server_invite_code: ""
    property bool can_manage_channels: false
    property string server_description: ""
    property var text_channels: null
    property var voice_channels: null
    property bool text_channels_collapsed: false
    property bool voice_channels_collapsed: false
    signal select_channel(string channel_id)
    signal copy_invite_link(string code)
    signal open_create_channel()
    signal open_server_settings()

    readonly property real content_width: sidebar_width - 24
    readonly property int text_count: text_counter.count
    readonly property int voice_count: voice_counter.count

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 140 } }

    ModelCount { id: text_counter; model: column.text_channels }
    ModelCount { id: voice_counter; model: column.voice_channels }

    Column {
        id: head
        x: 12
        y: 12
        spacing: 6

        Text {
            objectName: "ChannelSidebarTitle"
            width: column.content_width
            text: column.server_name
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_16
            color: Theme.text
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            width: column.content_width
            text: column.server_subtitle
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text_muted
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            objectName: "ServerActionRow"
            width: column.content_width
            spacing: 6
            Loader {
                objectName: "ServerSettingsButton"
                active: column.server_can_manage
                visible: active
                sourceComponent: OutlineButton {
                    label: "Settings"
                    onClicked: column.open_server_settings()
                }
            }
            Loader {
                objectName: "CopyInviteLinkButton"
                active: column.server_invite_code.length > 0
                visible: active
                sourceComponent: OutlineButton {
                    label: "Copy invite link"
                    onClicked: column.copy_invite_link(column.server_invite_code)
                }
            }
        }
        Loader {
            objectName: "NewChannelButton"
            active: column.can_manage_channels
            visible: active
            sourceComponent: OutlineButton {
                label: "+ New channel"
                onClicked: column.open_create_channel()
            }
        }
        Loader {
            objectName: "ServerDescription"
            active: column.server_description.length > 0
            visible: active
            width: column.content_width
            sourceComponent: Text {
                text: column.server_description
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_11
                color: Theme.text_muted
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "ChannelScroller"
        x: 0
        y: head.y + head.height + 6
        width: column.width
        height: Math.max(column.height - y - 12, 0)
        contentWidth: Math.max(column.content_width, sections.implicitWidth)
        contentHeight: sections.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: sections
            x: 12
            topPadding: 4
            bottomPadding: 4
            leftPadding: 8
            rightPadding: 8
            spacing: 1

            Loader {
                objectName: "TextChannelsHeader"
                active: column.text_count > 0
                visible: active
                sourceComponent: ChannelSectionHeader {
                    x: 0
                    sidebar_width: column.sidebar_width
                    text: "TEXT CHANNELS"
                    collapsed: column.text_channels_collapsed
                    onCollapsedChanged: column.text_channels_collapsed = collapsed
                }
            }
            Loader {
                id: text_list
                objectName: "TextChannelList"
                active: column.text_count > 0 && !column.text_channels_collapsed
                visible: active
                sourceComponent: ChannelList {
                    model: column.text_channels
                    count: column.text_count
                    voice: false
                    sidebar_width: column.sidebar_width
                    view_top: scroller.contentY - text_list.y
                    view_height: scroller.height
                    onSelect_channel: (id) => column.select_channel(id)
                }
            }
            Loader {
                objectName: "VoiceSectionGap"
                active: column.voice_count > 0
                visible: active
                sourceComponent: Item { width: 1; height: 6 }
            }
            Loader {
                objectName: "VoiceChannelsHeader"
                active: column.voice_count > 0
                visible: active
                sourceComponent: ChannelSectionHeader {
                    x: 0
                    sidebar_width: column.sidebar_width
                    text: "VOICE CHANNELS"
                    collapsed: column.voice_channels_collapsed
                    onCollapsedChanged: column.voice_channels_collapsed = collapsed
                }
            }
            Loader {
                id: voice_list
                objectName: "VoiceChannelList"
                active: column.voice_count > 0 && !column.voice_channels_collapsed
                visible: active
                sourceComponent: ChannelList {
                    model: column.voice_channels
                    count: column.voice_count
                    voice: true
                    sidebar_width: column.sidebar_width
                    view_top: scroller.contentY - voice_list.y
                    view_height: scroller.height
                    onSelect_channel: (id) => column.select_channel(id)
                }
            }
        }
    }
}
