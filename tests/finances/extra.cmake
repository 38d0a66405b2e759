# The finances and statistics tabs run in the whole terminal against the
# stand-in cloud (shifts, transactions, shift information, statistics).
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_finances PRIVATE Qt6::Test standin_cloud_kit)
