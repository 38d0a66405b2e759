# libxml2's HTML parser reads a receipt printer's web page during the device search.
find_package(LibXml2 REQUIRED)
target_link_libraries(app PRIVATE LibXml2::LibXml2)
