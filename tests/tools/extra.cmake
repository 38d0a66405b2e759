# The stand-ins in process, and the order sources' program run as a child.
target_link_libraries(test_tools PRIVATE standin_cloud_kit standin_order_sources_kit)
add_dependencies(test_tools standin_order_sources)
