# Run by CPack once the files are staged: what Debian's policy asks of a
# package beyond the installation itself. A source installation keeps its
# man pages uncompressed and has no use for these files.
set(root "${CPACK_TEMPORARY_DIRECTORY}")

file(GLOB_RECURSE man_pages "${root}/*.[1-9]")
list(FILTER man_pages INCLUDE REGEX "/share/man/")
foreach(page IN LISTS man_pages)
  execute_process(COMMAND gzip -9n "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# file(COPY), unlike file(INSTALL), does not put DESTDIR, which CPack sets,
# in front of the destination.
set(doc "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
file(COPY "${CPACK_POI_DEBIAN_DIR}/copyright" DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND gzip -9nc "${CPACK_POI_DEBIAN_DIR}/changelog"
                OUTPUT_FILE "${doc}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
