import QtQuick

// The floating bar at the top right of a message row: the quick reactions and the message's
// actions, or, while the report menu of the message is open, the report reasons. Each entry
// exists only while the message allows it; the row keeps the bar open while the pointer is on it.
Item {
    id: bar
    property Item row: null

    readonly property var message: row ? row.message : null
    readonly property bool report_open: message ? !!message.highlighted : false
    readonly property bool is_system: message ? !!message.is_system : false
    readonly property bool can_react: message ? !!message.can_react : false
    readonly property bool hovered: panel_area.containsMouse

    width: entries.width + 8
    height: 30

    // The message as it is at the moment of a click; nothing when the row is going.
    function act(f) {
        if (bar.row && bar.message) f(bar.row, bar.message);
    }

    SoftShadow {
        width: bar.width
        height: bar.height
        offset_y: 1
        blur: 8
        radius: UiScale.radius_8
        color: Theme.shadow
    }

    Rectangle {
        objectName: "MessageActionPanel"
        anchors.fill: parent
        color: Theme.floating
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8

        MouseArea {
            id: panel_area
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            Accessible.ignored: true
            onContainsMouseChanged: if (bar.row) bar.row.report_hover(containsMouse)
        }

        Row {
            id: entries
            x: 4
            y: 3
            spacing: 2

            SlotLoader {
                objectName: "ReactionPicker"
                active: bar.can_react
                sourceComponent: ReactionPicker { row: bar.row }
            }
            SlotLoader {
                objectName: "MenuReplyItem"
                active: bar.can_react && !bar.is_system && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Reply"
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.reply_clicked(m.id, m.author_name, m.body))
                }
            }
            SlotLoader {
                objectName: "MenuCopyItem"
                active: bar.can_react && !bar.is_system && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Copy"
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.copy_clicked(m.body))
                }
            }
            SlotLoader {
                objectName: "MenuEditItem"
                active: bar.message !== null && !!bar.message.can_edit && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Edit"
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.edit_clicked(m.id, m.body, m.encrypted))
                }
            }
            SlotLoader {
                objectName: "MenuDeleteItem"
                active: bar.message !== null && !!bar.message.can_delete && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Delete"
                    danger: true
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.delete_clicked(m.id))
                }
            }
            SlotLoader {
                objectName: "MenuDeleteForeverItem"
                active: bar.message !== null && !!bar.message.can_purge && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Delete forever"
                    danger: true
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.delete_forever_clicked(m.id))
                }
            }
            SlotLoader {
                objectName: "MenuReportItem"
                active: bar.message !== null && !!bar.message.can_report && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Report"
                    danger: true
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.report_clicked(m.id))
                }
            }
            SlotLoader {
                objectName: "ReportMenuTitle"
                active: bar.report_open
                sourceComponent: Text {
                    text: "Report:"
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.font_10
                    color: Theme.text_muted
                    width: implicitWidth
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Repeater {
                // The reasons and the key the backend receives for each ("Illegal" is sent as
                // "illegal_content").
                model: bar.report_open ? [["ReportSpamItem", "Spam", "spam"],
                                          ["ReportHarassmentItem", "Harassment", "harassment"],
                                          ["ReportIllegalItem", "Illegal", "illegal_content"],
                                          ["ReportOtherItem", "Other", "other"]] : []
                delegate: MessageMenuEntry {
                    required property var modelData
                    objectName: modelData[0]
                    label: modelData[1]
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.report_reason_clicked(m.id, m.body, modelData[2]))
                }
            }
            SlotLoader {
                objectName: "ReportCancelItem"
                active: bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Cancel"
                    onHover_changed: (h) => bar.row.report_hover(h)
                    onClicked: bar.act((r, m) => r.report_cancel_clicked(m.id))
                }
            }
        }
    }
}
