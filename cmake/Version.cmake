# The program's identity and its version block. One set of values feeds the
# version block, the desktop entry, the metadata and the package, so that they
# cannot disagree. The block is part of every build of the executable; the
# optional install rules (cmake/Install.cmake) only read these values.
include(GNUInstallDirs)

set(TRUNDEL_APPLICATION_TITLE "Vantrel Intranet Trundel")
set(TRUNDEL_APP_ID "example.vantrel.Trundel")
set(TRUNDEL_ICON_NAME "trundel")
set(TRUNDEL_FILE_VERSION "${PROJECT_VERSION}")
set(TRUNDEL_PRODUCT_VERSION "${PROJECT_VERSION}")
set(TRUNDEL_RELEASE_DATE "2026-12-18")
set(TRUNDEL_SUMMARY "Small web browser for the intranet")
set(TRUNDEL_VERSION_SECTION ".trundel.version")
# The program reads its remark list from the current directory; the desktop
# entry starts it in this folder.
set(TRUNDEL_DATA_SUBDIR "${CMAKE_INSTALL_DATADIR}/trundel")

# The version block: the fixed part first, then the string table, each item
# one NUL-terminated "key=value" string of a C++ literal.
set(TRUNDEL_VERSION_BLOCK_LINES "")
function(trundel_version_item key value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(APPEND TRUNDEL_VERSION_BLOCK_LINES "    \"${key}=${value}\\0\"\n")
  set(TRUNDEL_VERSION_BLOCK_LINES "${TRUNDEL_VERSION_BLOCK_LINES}" PARENT_SCOPE)
endfunction()
trundel_version_item(FILEVERSION "${TRUNDEL_FILE_VERSION}")
trundel_version_item(PRODUCTVERSION "${TRUNDEL_PRODUCT_VERSION}")
trundel_version_item(FILEFLAGS "0")
trundel_version_item(FILEFLAGSMASK "0x3F")
trundel_version_item(FILEOS "4")
trundel_version_item(FILETYPE "1")
trundel_version_item(FILESUBTYPE "0")
trundel_version_item(StringFileInfo "041904E3")
trundel_version_item(Translation "0x0419 0x04E3")
trundel_version_item(CompanyName "${CompanyName}")
trundel_version_item(FileDescription "Web-browser")
trundel_version_item(FileVersion "${TRUNDEL_FILE_VERSION}")
trundel_version_item(InternalName "Trundel")
trundel_version_item(LegalCopyright "${LegalCopyright}")
trundel_version_item(LegalTrademarks "")
trundel_version_item(OriginalFilename "Trundel.exe")
trundel_version_item(ProductName "VT Intranet Trundel")
trundel_version_item(ProductVersion "${TRUNDEL_PRODUCT_VERSION}")
trundel_version_item(Comments "No comments")
# The literal's own terminating NUL ends the last item.
string(REGEX REPLACE "\\\\0\"\n$" "\"" TRUNDEL_VERSION_BLOCK_LINES "${TRUNDEL_VERSION_BLOCK_LINES}")
configure_file(${CMAKE_SOURCE_DIR}/app/VersionBlock.cpp.in ${CMAKE_BINARY_DIR}/generated/VersionBlock.cpp @ONLY)
# Into the executable itself rather than the library: nothing refers to the
# block, so the linker would never take it from an archive.
target_sources(trundel PRIVATE ${CMAKE_BINARY_DIR}/generated/VersionBlock.cpp)
