# The panels' tests start from the check-editing fixture, whose relay box is a stand-in.
target_link_libraries(test_check_panels PRIVATE standin_relay_box_kit)
# The view tests tap through the editor.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_check_panels PRIVATE Qt6::Test)
