# The closed-shift tests talk to the loopback cloud stand-in.
target_link_libraries(test_shift_reports PRIVATE standin_cloud_kit standin_relay_box_kit)
