# The reservation tests talk to the loopback cloud stand-in.
target_link_libraries(test_reservations PRIVATE standin_cloud_kit)
