# Screens are driven through QTest: real clicks and key presses.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_ui PRIVATE Qt6::Test)
# The cloud stand-in with the demo venue's endpoints (sign-in, references, ...).
target_link_libraries(test_ui PRIVATE standin_cloud_kit)
# The demo venue's relay box.
target_link_libraries(test_ui PRIVATE standin_relay_box_kit)
