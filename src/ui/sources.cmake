# The Qt bridge. The main window's interface is generated from its one table at build time.
set(QUORVANE_UI_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(QUORVANE_UI_GENERATED_DIR ${QUORVANE_UI_GENERATED}/ui/window)
set(QUORVANE_UI_GENERATED_FILES
  ${QUORVANE_UI_GENERATED_DIR}/main_window.hpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window.cpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window_rows.hpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window_rows.cpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window_copies.hpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window_copies.cpp)
# The areas with every property writable, for the component tests (not part of the program).
set(QUORVANE_UI_STAND_INS ${QUORVANE_UI_GENERATED_DIR}/main_window_stand_ins.hpp)
add_custom_command(
  OUTPUT ${QUORVANE_UI_GENERATED_FILES} ${QUORVANE_UI_STAND_INS}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/src/ui/window/generate_main_window.py
          ${PROJECT_SOURCE_DIR}/src/ui/window/main_window_interface.txt ${QUORVANE_UI_GENERATED_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/src/ui/window/generate_main_window.py
          ${PROJECT_SOURCE_DIR}/src/ui/window/main_window_interface.txt
  COMMENT "Generating the main window's interface"
  VERBATIM)

target_sources(quorvane_ui PRIVATE
  ${QUORVANE_UI_GENERATED_FILES}
  src/ui/qr_image.cpp
  src/ui/fonts.cpp
  src/ui/script_reserve.cpp
  src/ui/window/list_model.cpp
  src/ui/window/member_row_model.cpp
  src/ui/window/member_groups.hpp
  src/ui/window/theme_colors.hpp
  src/ui/window/member_groups.cpp)

target_sources(quorvane_ui PRIVATE
  src/ui/rows/row_text.cpp
  src/ui/rows/row_builders.cpp
  src/ui/rows/message_rows.cpp
  src/ui/rows/settings_rows.cpp
  src/ui/images/image_cache.cpp
  src/ui/images/image_provider.cpp
  src/ui/images/bundled_images.cpp
  src/ui/images/png_reader.cpp
  src/ui/bridge/snapshot.cpp
  src/ui/bridge/publisher.cpp
  src/ui/bridge/snapshot_mailbox.cpp
  src/ui/bridge/sync_main_window.cpp
  src/ui/bridge/sync_home_views.cpp
  src/ui/bridge/sync_conversation_view.cpp
  src/ui/bridge/sync_members_panel.cpp
  src/ui/bridge/sync_call_view.cpp
  src/ui/bridge/live_stream.cpp
  src/ui/bridge/ui_bridge.cpp)

# The test build compiles these groups as units (the Check block in CMakeLists.txt); the files of a
# group parse the same headers. The generated main window stays alone: it is the largest file.
quorvane_unit_sources(quorvane_ui ui_rows
  src/ui/rows/row_text.cpp src/ui/rows/row_builders.cpp src/ui/rows/message_rows.cpp
  src/ui/rows/settings_rows.cpp src/ui/window/list_model.cpp src/ui/window/member_row_model.cpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window_rows.cpp)
# Pictures, fonts, the script engine's reserve, the QR code and the desktop's file dialogs.
quorvane_unit_sources(quorvane_ui ui_images
  src/ui/images/image_cache.cpp src/ui/images/image_provider.cpp src/ui/images/bundled_images.cpp
  src/ui/images/png_reader.cpp
  src/ui/qr_image.cpp src/ui/fonts.cpp src/ui/script_reserve.cpp src/ui/desktop_qt.cpp)
# The snapshot's road: built on the network thread, queued, applied by the bridge.
quorvane_unit_sources(quorvane_ui ui_bridge
  src/ui/bridge/snapshot.cpp src/ui/bridge/publisher.cpp src/ui/bridge/snapshot_mailbox.cpp
  src/ui/bridge/ui_bridge.cpp src/ui/bridge/live_stream.cpp)
quorvane_unit_sources(quorvane_ui ui_sync src/ui/bridge/sync_main_window.cpp src/ui/bridge/sync_home_views.cpp
  src/ui/bridge/sync_conversation_view.cpp src/ui/bridge/sync_members_panel.cpp src/ui/bridge/sync_call_view.cpp
  ${QUORVANE_UI_GENERATED_DIR}/main_window_copies.cpp)
# Qt 6.4's type registration names a QML type's header without its folder.
target_include_directories(quorvane_ui PRIVATE ${PROJECT_SOURCE_DIR}/src/ui/window ${QUORVANE_UI_GENERATED_DIR})
