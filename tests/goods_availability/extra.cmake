find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_goods_availability PRIVATE standin_cloud_kit Qt6::Test)
