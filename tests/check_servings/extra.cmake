# The servings tests start from the check-editing fixture, whose relay box is a stand-in.
target_link_libraries(test_check_servings PRIVATE standin_relay_box_kit)
# The list's view test taps and drags through the editor.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_check_servings PRIVATE Qt6::Test)
