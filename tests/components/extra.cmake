# The bars are driven through QTest: real clicks on real widgets.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_components PRIVATE Qt6::Test)
