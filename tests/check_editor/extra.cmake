# Screens are driven through QTest: real clicks and key presses.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_check_editor PRIVATE Qt6::Test)
# New checks start a delivery: the organization's relay box is a stand-in that refuses it.
target_link_libraries(test_check_editor PRIVATE standin_relay_box_kit)
