# The order list is polled from the loopback cloud stand-in; accepted orders
# queue their check operations beside a relay-box stand-in.
target_link_libraries(test_orders PRIVATE standin_cloud_kit standin_order_sources_kit standin_relay_box_kit)
