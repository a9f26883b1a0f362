import QtQuick
import QtQuick.Layouts
import Quorvane

// The Friends section's body: the banner, the social counters, the people search with "Add",
// the note that goes with a request, the filter tabs and field, then the lists (the request's
// status, search results, suggestions, friends and blocked people) in one scrolling column.
// It keeps nothing: every value is a home area property, every action one of its callbacks.
FadingScrollPanel {
    id: panel
    //! The home area of the window interface.
    required property HomeArea area

    readonly property real row_width: area.sidebar_width - 24

    padding: 12
    spacing: 10

    ModelCount { id: result_count; model: panel.area.people_search_results }
    ModelCount { id: suggestion_count; model: panel.area.friend_suggestions }
    ModelCount { id: friend_count; model: panel.area.friends }
    ModelCount { id: blocked_count; model: panel.area.blocked_users }

    Rectangle {
        objectName: "FriendsBanner"
        x: 12
        width: panel.row_width
        height: 96
        color: Theme.transparent
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8
        clip: true
        Image {
            anchors.fill: parent
            anchors.margins: 1
            source: "qrc:/qt/qml/Quorvane/ui/friends/friends_banner.png"
            fillMode: Image.PreserveAspectCrop
            smooth: false
            Accessible.role: Accessible.Graphic
            Accessible.name: "Friends"
        }
    }

    Text {
        objectName: "SocialCountsLine"
        x: 12
        width: panel.row_width
        text: panel.area.social_counts_line
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: Theme.text_muted
        clip: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        x: 12
        width: panel.row_width
        height: 38
        spacing: 8
        FriendsField {
            objectName: "PeopleSearchField"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            input_name: "PeopleSearchInput"
            placeholder_name: "PeopleSearchPlaceholder"
            placeholder: "Search people or @username"
            text: panel.area.people_search_query
            onEdited: (text) => panel.area.people_search_changed(text)
            onAccepted: panel.area.send_friend_request()
        }
        FilledButton {
            objectName: "SendRequestButton"
            Layout.preferredWidth: 70
            Layout.preferredHeight: 38
            accent: true
            label: "Add"
            accessible_name: "Add friend"
            onClicked: panel.area.send_friend_request()
        }
    }

    FriendsField {
        objectName: "RequestNoteField"
        x: 12
        width: panel.row_width
        input_name: "RequestNoteInput"
        placeholder_name: "RequestNotePlaceholder"
        placeholder: "Optional note (max 200)"
        text: panel.area.friend_request_note
        onEdited: (text) => panel.area.friend_request_note_changed(text)
        onAccepted: panel.area.send_friend_request()
    }

    Row {
        objectName: "FriendsFilterTabs"
        x: 12
        height: 26
        spacing: 6
        Repeater {
            model: [{label: "All", tab: 0, name: "AllFriendsTab"},
                    {label: "Online", tab: 1, name: "OnlineFriendsTab"},
                    {label: "\u2605 Fav", tab: 2, name: "FavoriteFriendsTab"}]
            delegate: FriendsFilterTab {
                required property var modelData
                objectName: modelData.name
                label: modelData.label
                accessible_name: modelData.tab === 2 ? "Favorites" : modelData.label
                selected: panel.area.friends_tab === modelData.tab
                onClicked: panel.area.set_friends_tab(modelData.tab)
            }
        }
    }

    FriendsField {
        objectName: "FriendFilterField"
        x: 12
        width: panel.row_width
        input_name: "FriendFilterInput"
        placeholder_name: "FriendFilterPlaceholder"
        placeholder: "Filter friends"
        text: panel.area.friends_filter
        onEdited: (text) => panel.area.friends_filter_edited(text)
    }

    Loader {
        objectName: "FriendsPanelPart"
        active: panel.area.friend_request_status !== ""
        visible: active
        x: 12
        width: panel.row_width
        sourceComponent: Text {
            width: panel.row_width
            text: panel.area.friend_request_status
            textFormat: Text.PlainText
            font.pixelSize: Theme.font_12
            color: Theme.text_muted
            clip: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Loader {
        objectName: "SearchResultsHeader"
        active: result_count.count > 0
        visible: active
        x: 12
        sourceComponent: FriendsCaption { text: "Search results" }
    }
    Repeater {
        model: panel.area.people_search_results
        delegate: PeopleSearchRow {
            objectName: "PeopleSearchRow"
            x: 12
            sidebar_width: panel.area.sidebar_width
            block_confirm_user: panel.area.block_confirm_user
            friend_request_pending: panel.area.friend_request_pending
            display_name: model.display_name
            initial: model.initial
            subtitle: model.subtitle
            relation: model.relation
            user_id: model.user_id
            username: model.username
            incoming_request_id: model.incoming_request_id
            avatar: model.avatar
            avatar_color: model.color
            online: model.online
            onMessage_clicked: (id) => panel.area.open_direct_message(id)
            onProfile_clicked: (id) => panel.area.home_open_profile(id)
            onAccept_clicked: (request_id, user_id) => panel.area.respond_friend_request(request_id, user_id, true)
            onAdd_clicked: (name) => panel.area.send_friend_request_to(name)
            onAsk_block_user: (id) => panel.area.ask_block_user(id)
            onBlock_user: (id) => panel.area.block_user(id)
            onCancel_block_user: panel.area.cancel_block_user()
        }
    }

    // The suggestions keep their own caption under the results, so they never read as found.
    Loader {
        objectName: "SuggestionsHeader"
        active: suggestion_count.count > 0
        visible: active
        x: 12
        sourceComponent: FriendsCaption { text: "Suggested from servers" }
    }
    Repeater {
        model: panel.area.friend_suggestions
        delegate: SuggestionRow {
            objectName: "SuggestionRow"
            x: 12
            sidebar_width: panel.area.sidebar_width
            display_name: model.display_name
            initial: model.initial
            subtitle: model.subtitle
            user_id: model.user_id
            username: model.username
            avatar: model.avatar
            avatar_color: model.color
            online: model.online
            onAdd_clicked: (name) => panel.area.people_search_changed(name)
            onProfile_clicked: (id) => panel.area.home_open_profile(id)
        }
    }

    Loader {
        objectName: "NoFriendsText"
        active: friend_count.count === 0
        visible: active
        x: 12
        width: panel.row_width
        height: 100
        sourceComponent: EmptyStateText {
            width: panel.row_width
            height: 100
            text: panel.area.friends_empty_text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Repeater {
        model: panel.area.friends
        delegate: FriendRow {
            objectName: "FriendRow"
            x: 12
            sidebar_width: panel.area.sidebar_width
            block_confirm_user: panel.area.block_confirm_user
            onToggle_favorite: (id) => panel.area.toggle_favorite(id)
            onMessage_clicked: (id) => panel.area.open_direct_message(id)
            onProfile_clicked: (id) => panel.area.home_open_profile(id)
            onRemove_clicked: (id) => panel.area.remove_friend(id)
            onAsk_block_user: (id) => panel.area.ask_block_user(id)
            onBlock_user: (id) => panel.area.block_user(id)
            onCancel_block_user: panel.area.cancel_block_user()
        }
    }

    Loader {
        objectName: "BlockedHeader"
        active: blocked_count.count > 0
        visible: active
        x: 12
        sourceComponent: FriendsCaption { text: "Blocked" }
    }
    Repeater {
        model: panel.area.blocked_users
        delegate: BlockedRow {
            objectName: "BlockedRow"
            x: 12
            sidebar_width: panel.area.sidebar_width
            name: model.name
            user_id: model.id
            onUnblock_clicked: (id) => panel.area.unblock_user(id)
        }
    }
}
