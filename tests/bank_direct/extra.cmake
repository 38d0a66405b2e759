# The sheet runs against the Sber stand-in and is tapped through QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_bank_direct PRIVATE standin_bank_kit Qt6::Test)
