# The reservation tests talk to the loopback cloud and relay-box stand-ins.
target_link_libraries(test_reservations PRIVATE standin_cloud_kit standin_relay_box_kit)
