# The state object's loaders are tested against the loopback cloud stand-in.
target_link_libraries(test_state PRIVATE standin_cloud_kit)
# The pass scheduler tests pull checks from a relay-box stand-in.
target_link_libraries(test_state PRIVATE standin_relay_box_kit)
