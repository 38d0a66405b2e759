target_link_libraries(test_attendance PRIVATE standin_cloud_kit standin_object_storage_kit)
# The pages are driven through QTest: real clicks on real widgets.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_attendance PRIVATE Qt6::Test)
