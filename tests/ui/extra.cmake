# Screens are driven through QTest: real clicks and key presses.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_ui PRIVATE Qt6::Test)
