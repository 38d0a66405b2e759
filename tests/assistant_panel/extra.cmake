# The panel's tests tap through it against the cloud stand-in.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(test_assistant_panel PRIVATE standin_cloud_kit Qt6::Test)
