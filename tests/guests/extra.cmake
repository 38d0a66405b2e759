# The guest calls and the grade loads talk to the loopback cloud stand-in;
# the buyer form and the pills are driven through QTest.
target_link_libraries(test_guests PRIVATE standin_cloud_kit)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_guests PRIVATE Qt6::Test)
