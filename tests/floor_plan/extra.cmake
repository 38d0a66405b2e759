# The floor-plan loads and edits talk to the loopback cloud stand-in.
target_link_libraries(test_floor_plan PRIVATE standin_cloud_kit)
