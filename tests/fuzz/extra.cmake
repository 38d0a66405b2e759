# The fuzz tests seed their inputs from the stand-ins' own data and frames, and
# from the record samples; one binary of its own, so a sanitizer build of just
# the fuzzers needs only this target.
target_link_libraries(test_fuzz PRIVATE standin_cloud_kit standin_bank_kit standin_printers_kit standin_lan_devices_kit)
target_compile_definitions(test_fuzz PRIVATE ZELMORA_FUZZ_RECORDS_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/records/data")
