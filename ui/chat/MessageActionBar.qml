import QtQuick

// The floating bar at the top right of a message row: the quick reactions and the message's
// actions, or, while the report menu of the message is open, the report reasons. Each entry
// exists only while the message allows it; the row keeps the bar open while the pointer is on it
// (`pointer_changed`), and each click leaves as a signal for the row to act on its message.
Item {
    id: bar
    //! The conversation's quick reactions.
    property var quick_reactions: null
    property bool report_open: false
    property bool is_system: false
    property bool can_react: false
    //! A reply's quote cannot travel in a direct conversation's sealed copy: no Reply there.
    property bool can_reply: true
    property bool can_edit: false
    property bool can_delete: false
    property bool can_purge: false
    property bool can_report: false
    //! The pointer is on the bar: on its panel or on one of its entries, which take the panel's
    //! own hover from it.
    readonly property bool hovered: panel_area.containsMouse || bar_hover.hovered

    signal pointer_changed(bool on)
    signal reaction_clicked(string emoji)
    signal reply_clicked()
    signal copy_clicked()
    signal edit_clicked()
    signal delete_clicked()
    signal delete_forever_clicked()
    signal report_clicked()
    signal report_reason_clicked(string reason)
    signal report_cancel_clicked()

    width: entries.width + 8
    height: 30

    HoverHandler {
        id: bar_hover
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
            onContainsMouseChanged: bar.pointer_changed(containsMouse)
        }

        Row {
            id: entries
            x: 4
            y: 3
            spacing: 2

            SlotLoader {
                objectName: "ReactionPicker"
                active: bar.can_react
                sourceComponent: ReactionPicker {
                    reactions: bar.quick_reactions
                    onPointer_changed: (on) => bar.pointer_changed(on)
                    onPicked: (emoji) => bar.reaction_clicked(emoji)
                }
            }
            SlotLoader {
                objectName: "MenuReplyItem"
                active: bar.can_react && bar.can_reply && !bar.is_system && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Reply"
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.reply_clicked()
                }
            }
            SlotLoader {
                objectName: "MenuCopyItem"
                active: bar.can_react && !bar.is_system && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Copy"
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.copy_clicked()
                }
            }
            SlotLoader {
                objectName: "MenuEditItem"
                active: bar.can_edit && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Edit"
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.edit_clicked()
                }
            }
            SlotLoader {
                objectName: "MenuDeleteItem"
                active: bar.can_delete && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Delete"
                    danger: true
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.delete_clicked()
                }
            }
            SlotLoader {
                objectName: "MenuDeleteForeverItem"
                active: bar.can_purge && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Delete forever"
                    danger: true
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.delete_forever_clicked()
                }
            }
            SlotLoader {
                objectName: "MenuReportItem"
                active: bar.can_report && !bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Report"
                    danger: true
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.report_clicked()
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
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.report_reason_clicked(modelData[2])
                }
            }
            SlotLoader {
                objectName: "ReportCancelItem"
                active: bar.report_open
                sourceComponent: MessageMenuEntry {
                    label: "Cancel"
                    onHover_changed: (h) => bar.pointer_changed(h)
                    onClicked: bar.report_cancel_clicked()
                }
            }
        }
    }
}
