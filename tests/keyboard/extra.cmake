find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_keyboard PRIVATE Qt6::Test)
