# The app's start-up runs once per process against the loopback cloud stand-in.
target_link_libraries(test_app_entry PRIVATE standin_cloud_kit)
