# frmDefault, frmMkdir and the font choice, opened through the main window's menu.
add_executable(gui_folder_dialogs_test
  modal_run.h
  default_dialog_test.cpp
  mkdir_dialog_test.cpp
  font_choice_dialog_test.cpp)
target_link_libraries(gui_folder_dialogs_test PRIVATE pelimoor_gui_test_main)
gtest_discover_tests(gui_folder_dialogs_test
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
  DISCOVERY_TIMEOUT 60)
