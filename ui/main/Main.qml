import QtQuick
import Quorvane

// The one top-level window. It holds the full-window screens, of which the application state
// (through `app_screen`) lets at most one exist at a time, and the focus scope with the window's
// shortcuts. Every value comes from `bridge`, the main window interface; every action ends in
// one of its callbacks. An inactive screen is not built at all and a shown one starts fresh.
Window {
    id: root
    // The main window's interface: its properties, models and callbacks.
    required property MainWindow bridge
    readonly property int screen: bridge ? bridge.app_screen : -1

    width: 1180
    height: 760
    minimumWidth: 980
    minimumHeight: 600
    // Where a screen cannot hold that minimum (a small screen at a large scale), the window may
    // shrink to the narrowest layout that keeps the composer usable (src/app/window_place.cpp).
    readonly property int least_width: Theme.window_least_width
    readonly property int least_height: Theme.window_least_height
    visible: true
    title: "Quorvane"
    color: Theme.background

    // The UI scale follows the saved setting; a value the appearance page previews directly
    // stays until the setting itself changes.
    Component.onCompleted: UiScale.scale = bridge ? bridge.user_settings.ui_scale : 1.0
    Connections {
        target: root.bridge ? root.bridge.user_settings : null
        function onUi_scale_changed() {
            // A value stored while the appearance page waits to commit a newer one is older than
            // what the page previews: taking it would step the scale back under the user's hand.
            const settings_window = user_settings_host.item;
            if (settings_window && settings_window.ui_scale_commit_pending) return;
            UiScale.scale = root.bridge.user_settings.ui_scale;
        }
    }

    // An overlay is a focus scope: when the input inside it goes with it, the keyboard stays on
    // the overlay's loader and no key reaches the shortcuts.
    readonly property var overlays: [search_loader, add_server_loader, scan_loader, create_channel_host,
                                     join_loader, pinned_loader, viewer_loader]

    // Gives the key handler the focus back when nothing else holds it. A screen's loader that
    // is no longer active keeps the focus of the input that went with it.
    function restore_shortcuts() {
        const holder = root.activeFocusItem;
        const gone_screen = holder && "sourceComponent" in holder && !holder.active;
        if (!holder || holder === root.contentItem || overlays.indexOf(holder) >= 0 || gone_screen)
            shortcuts.forceActiveFocus();
    }
    // The screen that held the keyboard goes with a change of screen: Escape must still work.
    onScreenChanged: Qt.callLater(root.restore_shortcuts)

    // Under the screens: a click that nothing on the screen takes gives the keyboard back to the
    // window's shortcuts, while clicks on buttons beside an input leave the input its focus.
    MouseArea {
        objectName: "RefocusArea"
        anchors.fill: parent
        onPressed: shortcuts.forceActiveFocus(Qt.MouseFocusReason)
    }

    Loader {
        objectName: "SignInHost"
        active: root.screen === 0
        visible: active
        anchors.fill: parent
        sourceComponent: SignInHost { window_interface: root.bridge }
    }

    // The gate and the screens after sign-in load by address: a type named inline here would be
    // compiled, with everything it places, before the first frame of the sign-in screen. setSource
    // keeps the address and the properties while the loader is inactive and builds the screen on
    // activation.
    Loader {
        objectName: "EmailVerificationGate"
        active: root.screen === 1
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/EmailVerificationHost.qml", {window_interface: root.bridge})
    }

    Loader {
        objectName: "ProfilePage"
        active: root.screen === 3
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/ProfilePage.qml", {area: root.bridge.profile})
    }

    UserSettingsHost {
        id: user_settings_host
        objectName: "UserSettingsHost"
        active: root.screen === 4
        visible: active
        anchors.fill: parent
        window_interface: root.bridge
    }

    ServerSettingsHost {
        objectName: "ServerSettingsHost"
        active: root.screen === 5
        visible: active
        anchors.fill: parent
        window_interface: root.bridge
    }

    // The home view comes after the other screens, as the overlays' order expects.
    Loader {
        objectName: "HomeView"
        active: root.screen === 2
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/HomeView.qml", {window_interface: root.bridge})
    }

    // The window's shortcuts: Escape with any modifiers, and Control+K. The key handler takes them
    // while no input holds the keyboard; the inputs hand them on through WindowKeys.
    FocusScope {
        id: shortcuts
        objectName: "ShortcutScope"
        anchors.fill: parent
        focus: true
        // Not a stop of Tab: the controls hand the two keys on themselves.
        activeFocusOnTab: false
        Keys.onPressed: (event) => { event.accepted = WindowKeys.take(event, root); }
    }
    Connections {
        target: WindowKeys
        function onEscape_pressed(window) { if (window === root && root.bridge) root.bridge.close_topmost(); }
        function onSearch_pressed(window) { if (window === root && root.bridge) root.bridge.open_message_search(); }
    }

    // The overlays, bottom to top. Each exists only while its window property holds; those loaded
    // by address are not compiled before the first frame (the pins' rows bring the layouts module).
    Loader {
        id: search_loader
        objectName: "MessageSearchDialog"
        active: root.bridge ? root.bridge.search.message_search_open : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/MessageSearchDialog.qml", {area: root.bridge.search})
        // The search's field took the focus from the key handler; it comes back when the dialog
        // goes, or Ctrl+K and Escape would stop working until the user clicked the window.
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
    }
    Loader {
        id: add_server_loader
        objectName: "AddServerDialog"
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
        active: root.bridge ? root.bridge.home.add_server_open : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/AddServerDialog.qml", {window_interface: root.bridge})
    }
    Loader {
        id: scan_loader
        objectName: "ScanInviteDialog"
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
        active: root.bridge ? root.bridge.home.scan_invite_open : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/ScanInviteDialog.qml", {window_interface: root.bridge})
    }

    // The overlays of channel creation, joining through a link, pins and pictures, then the
    // toast above everything; each exists only while its property asks for it.
    CreateChannelHost {
        id: create_channel_host
        objectName: "CreateChannelHost"
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
        anchors.fill: parent
        window_interface: root.bridge
    }

    Loader {
        id: join_loader
        objectName: "JoinServerDialog"
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
        active: root.bridge ? root.bridge.join_server_open : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/JoinServerDialog.qml", {window_interface: root.bridge})
    }

    Loader {
        id: pinned_loader
        objectName: "PinnedMessagesDialog"
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
        active: root.bridge ? root.bridge.conversation.pinned_open : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/PinnedMessagesHost.qml", {window_interface: root.bridge})
    }

    Loader {
        id: viewer_loader
        objectName: "ImageViewer"
        onActiveChanged: if (!active) Qt.callLater(root.restore_shortcuts)
        active: root.bridge ? root.bridge.image_viewer_open : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/ImageViewerHost.qml", {window_interface: root.bridge})
    }

    Loader {
        objectName: "ToastNotice"
        active: root.bridge ? root.bridge.toast_text !== "" : false
        visible: active
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Quorvane/ToastHost.qml", {window_interface: root.bridge})
    }
}
