target_compile_definitions(test_records PRIVATE ZELMORA_RECORDS_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
